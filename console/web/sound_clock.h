#pragma once
// Where the program's sound is heard on the web page: the audio frame at
// which a moment of program time (which keeps to the page's clock, see
// program_clock.h) is played, a fixed lookahead after it, so that what
// the player does between two of the program's waits reaches the audio
// thread before it is due.  The audio clock moves in steps of a block of
// frames and drifts against the page's clock: the freshest reading of the
// two clocks' difference (the highest; it falls only by the drift, or at
// once by more than kJump when the audio clock has stalled) places the
// frames, and it is taken over only while nothing sounds (a tone keeps its
// length to the frame) or when it has moved by more than kJump.  Pure.
#include <cstdint>

#include "console/clock/time.h"

namespace con::web {

class SoundClock {
public:
    // Audio frames by which every change is heard after its moment.
    explicit SoundClock(double lookahead_seconds = 0.04) : lookahead_(lookahead_seconds) {}

    // A reading at page time `page_now` of the audio clock (seconds the
    // audio context has played; negative while it does not run); `quiet`:
    // nothing sounds now.
    void observe(Time page_now, double audio_seconds, bool quiet);
    static std::uint64_t ticks_due(Time t) { return t / kUnitsPerSoundTick; }
    static Time tick_time(std::uint64_t k) { return k * kUnitsPerSoundTick; }

    bool on_audio() const { return on_audio_; }
    // The audio frame (at `rate` frames a second) at which program time `t`
    // is heard; only meaningful while on_audio().
    std::int64_t frame_at(Time t, unsigned rate) const;

    static constexpr double kDrift = 1e-3;   // seconds a second the reading may fall
    static constexpr double kJump = 0.03;   // more than a block's staleness

private:
    double lookahead_;
    bool on_audio_ = false;
    double freshest_ = 0;   // audio seconds minus page seconds
    double placed_ = 0;     // the same, as the frames are placed by
    double read_at_ = 0;    // page seconds of the last reading
};

}  // namespace con::web
