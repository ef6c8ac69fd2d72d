#include "console/web/sound_clock.h"

#include <algorithm>
#include <cmath>

namespace con::web {
namespace {

double seconds(Time t) { return static_cast<double>(t) / static_cast<double>(kUnitsPerSecond); }

}  // namespace

Time SoundClock::now(Time page_now, double audio_seconds) {
    const std::int64_t shifted = static_cast<std::int64_t>(page_now) + page_shift_;
    const Time on_page = shifted > 0 ? static_cast<Time>(shifted) : 0;
    Time t;
    if (audio_seconds >= 0) {
        // Over to the audio clock: sound time goes on from where the
        // page's clock has it now.
        if (!on_audio_) audio_origin_ = audio_seconds - seconds(std::max(last_, on_page));
        on_audio_ = true;
        const double since = std::max(0.0, audio_seconds - audio_origin_);
        t = static_cast<Time>(std::llround(since * static_cast<double>(kUnitsPerSecond)));
    } else {
        // Back on the page's clock, from where the audio clock stopped.
        if (on_audio_) {
            page_shift_ = static_cast<std::int64_t>(last_) - static_cast<std::int64_t>(page_now);
            on_audio_ = false;
        }
        const std::int64_t v = static_cast<std::int64_t>(page_now) + page_shift_;
        t = v > 0 ? static_cast<Time>(v) : 0;
    }
    last_ = std::max(last_, t);
    return last_;
}

std::int64_t SoundClock::frame_at(Time t, unsigned rate) const {
    return std::llround((audio_origin_ + seconds(t) + lookahead_) * rate);
}

}  // namespace con::web
