#pragma once
// The clock that drives the sound player on the web page.  Sound tick k is
// due at k ticks of sound time.  Sound time runs on the page's clock until
// the browser lets audio start, and from then on on the audio clock (the
// samples the audio context has played), as the audio thread drives the
// player on this host; it is continuous where it changes over, in both
// directions (an audio context that stops falls back to the page's clock).
// It also says at which audio frame a moment of sound time is heard: a
// fixed lookahead after it, so that what the player does between two of
// the program's waits reaches the audio thread before it is due.  Pure.
#include <cstdint>

#include "console/clock/time.h"

namespace con::web {

class SoundClock {
public:
    // Audio frames by which every change is heard after its moment.
    explicit SoundClock(double lookahead_seconds = 0.04) : lookahead_(lookahead_seconds) {}

    // Sound time now, from the page's clock and the audio clock (seconds the
    // audio context has played; negative while it does not run).  Never
    // goes back.
    Time now(Time page_now, double audio_seconds);
    // Sound ticks due by sound time `t`.
    static std::uint64_t ticks_due(Time t) { return t / kUnitsPerSoundTick; }
    static Time tick_time(std::uint64_t k) { return k * kUnitsPerSoundTick; }

    bool on_audio() const { return on_audio_; }
    // The audio frame (at `rate` frames a second) at which sound time `t`
    // is heard; only meaningful while on_audio().
    std::int64_t frame_at(Time t, unsigned rate) const;

private:
    double lookahead_;
    bool on_audio_ = false;
    double audio_origin_ = 0;    // audio seconds at sound time 0
    std::int64_t page_shift_ = 0;   // sound time minus page time, on the page's clock
    Time last_ = 0;
};

}  // namespace con::web
