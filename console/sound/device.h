#pragma once
// What the owner of the player (audio.cpp) asks of a host's PCM device, and
// what every device shares: the player stepped by the samples rendered, so
// the notes run on the device's own clock, and the record of its latency.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "console/sound/synth.h"

namespace con::sound {

// The host's device (ALSA, waveOut): opens it, plays until `stopping()`
// (true) or until it fails (false); false at once when none opens, and the
// owner then runs the player on the monotonic clock instead.
bool run_device();

// The owner is being stopped.
bool stopping();
// The device is open and playing: the owner's mode becomes Device, and the
// latency record starts again for this buffer.
void device_opened(unsigned rate, unsigned buffer_frames, unsigned period_frames);
// An entry started `ms` before its first sample leaves the device.
void note_latency(double ms);

// Renders the generator's square wave and steps the player a tick for each
// tick's worth of samples, in exact integers (a sample is 1193180 steps, a
// tick 2048 * rate steps).
class DeviceRenderer {
public:
    explicit DeviceRenderer(unsigned rate) : rate_(rate), synth_(rate), phase_(-tick_steps()) {}
    // Fills `out`; `starts` gets the offsets where an entry started (a
    // change from a tick: others are tone_on and tone_off).
    void render(std::int16_t* out, std::size_t n, std::vector<std::size_t>& starts);
    // The block was silence, with the generator silent and the player idle.
    static bool quiet(const std::int16_t* block, std::size_t n);

private:
    std::int64_t tick_steps() const { return 2048 * static_cast<std::int64_t>(rate_); }

    unsigned rate_;
    SquareSynth synth_;
    std::int64_t phase_;
};

}  // namespace con::sound
