// The rendering every PCM device shares: samples from the synthesiser, the
// player stepped by them.
#include <algorithm>

#include "console/sound/audio.h"
#include "console/sound/device.h"
#include "console/sound/host.h"

namespace con::sound {

void DeviceRenderer::render(std::int16_t* out, std::size_t n, std::vector<std::size_t>& starts) {
    constexpr std::int64_t kSampleSteps = 1'193'180;
    starts.clear();
    for (std::size_t i = 0; i < n; ++i) {
        phase_ += kSampleSteps;
        bool ticked = false;
        // At 44100 Hz a tick is 90316800 steps, so the first falls on the 76th sample; the 364880
        // steps left over carry into the next, so no drift builds up.
        for (; phase_ >= 0; phase_ -= tick_steps()) {
            sound_host::tick();
            ticked = true;
        }
        // An entry with the same divisor as the one before it leaves no mark in `starts`.
        if (unsigned d = generator_divisor(); d != synth_.divisor()) {
            synth_.set_divisor(d);
            if (ticked) starts.push_back(i);
        }
        out[i] = synth_.next_pcm();
    }
}

bool DeviceRenderer::quiet(const std::int16_t* block, std::size_t n) {
    // The samples are checked too, since the synthesiser still ramps its gain down after the
    // divisor becomes 0.
    return generator_divisor() == 0 && !sound_host::busy() &&
           std::all_of(block, block + n, [](std::int16_t v) { return v == 0; });
}

}  // namespace con::sound
