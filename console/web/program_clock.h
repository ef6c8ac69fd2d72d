#pragma once
// The programs' clock on the web page.  A wait that the program asks for
// (a delay, a sound wait, a key wait's time limit) ends with program time
// at its deadline exactly, however late the browser's timer fires (never
// sooner than about 4 ms after it is set), so that the waits add up as on
// the virtual clock and a tone lasts what the program asked for.  Program
// time keeps close to the page's clock: it may run up to kLead ahead (a
// wait due within kLead ends at once, with no turn for the browser; the
// next long enough wait sleeps the lead off) and falls behind only by a
// timer's lateness or the page's own work (its paint), and makes it up
// by the waits that then come due at once; a program more than kMaxLag
// behind (a hidden page, whose timers the browser slows) goes on from the
// present, as the terminal's sound player does.  Between waits program
// time stands still for the program's first kFreeWork of work, as on the
// virtual clock (the page's clock, which the browser coarsens to 0.1 ms,
// would otherwise add a step to a wait now and then), and then moves with
// the page's clock.
// Pure.
#include <algorithm>
#include <cstdint>

#include "console/clock/time.h"

namespace con::web {

class ProgramClock {
public:
    static constexpr Time kLead = 6 * kUnitsPerMs;
    static constexpr Time kMaxLag = 200 * kUnitsPerMs;
    static constexpr Time kFreeWork = 2 * kUnitsPerMs;

    // Program time at page time `page`, as the program sees it: never
    // going back.
    Time now(Time page) {
        last_ = std::max(last_, at(page));
        return last_;
    }
    // The same within a wait, which sees it go no further than the wait's
    // deadline: nothing is kept.
    Time at(Time page) const {
        const std::int64_t t = static_cast<std::int64_t>(page) - lag_;
        return std::max(last_, t > 0 ? static_cast<Time>(t) : Time{0});
    }
    // A wait to program time `until` may end at page time `page`.
    static bool due(Time until, Time page) { return page + kLead >= until; }
    // The page's sleep before a wait to `until` is due.
    static Time sleep_for(Time until, Time page) { return until > page ? until - page : 0; }
    // The wait has ended at its deadline, at page time `page`.
    void reached(Time until, Time page) {
        lag_ = static_cast<std::int64_t>(page) - static_cast<std::int64_t>(until);
        if (lag_ > static_cast<std::int64_t>(kMaxLag)) lag_ = 0;
        lag_ += static_cast<std::int64_t>(kFreeWork);
        last_ = std::max(last_, until);
    }

private:
    std::int64_t lag_ = 0;   // page time minus program time
    Time last_ = 0;
};

}  // namespace con::web
