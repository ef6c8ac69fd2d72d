#include "console/web/sound_clock.h"

#include <algorithm>
#include <cmath>

namespace con::web {
namespace {

double seconds(Time t) { return static_cast<double>(t) / static_cast<double>(kUnitsPerSecond); }

}  // namespace

void SoundClock::observe(Time page_now, double audio_seconds, bool quiet) {
    if (audio_seconds < 0) {
        on_audio_ = false;   // a context that runs again starts afresh
        return;
    }
    const double page = seconds(page_now), reading = audio_seconds - page;
    if (!on_audio_) {
        freshest_ = placed_ = reading;
    } else {
        // A reading far below the freshest is no stale one: the audio
        // clock has stalled.
        const double drifted = freshest_ - std::max(0.0, page - read_at_) * kDrift;
        freshest_ = reading < freshest_ - kJump ? reading : std::max(reading, drifted);
        if (quiet || std::abs(freshest_ - placed_) > kJump) placed_ = freshest_;
    }
    on_audio_ = true;
    read_at_ = page;
}

std::int64_t SoundClock::frame_at(Time t, unsigned rate) const {
    return std::llround((placed_ + seconds(t) + lookahead_) * rate);
}

}  // namespace con::web
