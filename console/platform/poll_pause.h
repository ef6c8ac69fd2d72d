#pragma once
// The pause of an empty poll on a host where a key ends the pause at once
// (the terminal, the web page): short while anything is going on (a key or
// a change on the screen within kQuietAfter, a sound), since the program
// may have work to do between its polls; long once all is quiet, which
// costs no key latency, only wakeups.
#include <limits>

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

// A wait with no end but a key (or a signal, a blink, a pending Esc).
inline constexpr Time kForever = std::numeric_limits<Time>::max();

// How a host whose waits are real (the terminal, the Windows console)
// paces a program that polls: a key check returns at once, but a run of
// checks that follow each other closely is a loop that does nothing else,
// and must not spin a core; an empty poll in a loop that only polls waits
// for a key alone.
class PollPacing {
public:
    // Key checks in a row, with no wait between, that make a busy loop.
    static constexpr int kSpinChecks = 1000;
    // Checks closer together than this count as one run.
    static constexpr Time kSpinGap = 20 * kUnitsPerMs / 1000;

    // A key check found nothing at `now`: true when it should wait a
    // moment for input (a key ends the wait at once).  Checks with real
    // work between them (a chapter's buffer moving on) never wait.
    bool check_should_wait(Time now) {
        if (now - last_empty_check_ >= kSpinGap) empty_checks_ = 0;
        return ++empty_checks_ >= kSpinChecks;
    }
    // The check is over (after its wait, if any).
    void check_over(Time now) { last_empty_check_ = now; }
    // The program waits (pass_time): the run of checks is over.
    void waiting() { empty_checks_ = 0; }
    // The wait was a delay or a timed one, not an empty poll.
    void kept_time() { waited_since_poll_ = true; }
    // When an empty poll at `now` with this pause ends: kForever when it is
    // quiet and no time was kept since the last poll (every turn of the
    // loop is the same until a key comes).
    Time empty_poll_end(Time now, Time pause) {
        const bool kept = waited_since_poll_;
        waited_since_poll_ = false;
        return pause == kQuietPoll && !kept ? kForever : now + pause;
    }

private:
    int empty_checks_ = 0;
    bool waited_since_poll_ = true;
    Time last_empty_check_ = 0;
};

}  // namespace con
