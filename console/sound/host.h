#pragma once
// What the platforms need from the sound module: program start and end, the
// player's tick for the virtual clock, the record of the tone generator for
// logs and WAV files, and the real owner of the player.
#include <functional>
#include <string>
#include <vector>

#include "console/clock/time.h"

namespace con::sound_host {

// Program start: MusicState at its defaults, empty queue, generator silent.
void reset();
// Program end, normal or by error: generator silent at once, queue discarded.
void silence();

// One sound tick of the player, driven by the virtual clock.
void tick();
// True while an entry sounds or waits in the queue (headless waits for the
// queue to drain with it).
bool busy();
// The same, or the generator sounds (tone_on): sound is being made.
bool sounding();

// A change of the tone generator: the frequency asked for (0 = silent) and
// the divisor of the timer clock it was made with (0 when silent).
struct ToneChange {
    Time at = 0;
    unsigned hz = 0;
    unsigned divisor = 0;
};
// Called at every generator change, in virtual time (headless and tests).
void set_tone_listener(std::function<void(unsigned hz, unsigned divisor)> listener);

// The real owner of the player: the audio thread when a device opens, else a
// timer thread on the monotonic clock.  Silent and quick when there is no
// sound device.  0, or the error number when the thread cannot be started
// (no program can run without it: nothing would drain the sound queue).
int start_host_audio();
void stop_host_audio();

// A 16-bit mono WAV of the generator's changes from time 0 to `end`.
bool write_wav(const std::string& path, const std::vector<ToneChange>& changes, Time end);

}  // namespace con::sound_host
