#pragma once
// The pause of an empty poll on a host where a key ends the pause at once
// (the terminal, the web page): short while anything is going on (a key or
// a change on the screen within kQuietAfter, a sound), since the program
// may have work to do between its polls; long once all is quiet, which
// costs no key latency, only wakeups.
#include "console/clock/time.h"

namespace con {

inline constexpr Time kIdlePoll = 2 * kUnitsPerMs;
inline constexpr Time kQuietPoll = 50 * kUnitsPerMs;
inline constexpr Time kQuietAfter = kUnitsPerSecond;

// `quiet_since`: the last key or change of the screen; `sounding`: the
// speaker sounds or the player has work.
inline Time empty_poll_pause(Time now, Time quiet_since, bool sounding) {
    return now >= quiet_since + kQuietAfter && !sounding ? kQuietPoll : kIdlePoll;
}

}  // namespace con
