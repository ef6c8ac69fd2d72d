// The waits, the key hand-over and the hold at a small window that the
// terminal and the Windows console share.
#include "console/host/blocking_platform.h"

#include <algorithm>

#include "console/platform/console_state.h"
#include "console/sound/host.h"

namespace con {

bool BlockingPlatform::user_turn() {
    update_host();
    const bool got = read_input();
    push_keys();
    return got;
}

void BlockingPlatform::empty_key_check() {
    if (pacing_.check_should_wait(now())) {
        if (wait_input(poll_pause(now()))) {
            read_input();
            push_keys();
        } else if (expire_keys()) {
            push_keys();
        }
    }
    pacing_.check_over(now());
}

Time BlockingPlatform::poll_pause(Time now) const {
    return empty_poll_pause(now, quiet_since_, sound_host::sounding());
}

void BlockingPlatform::pass_time(Time until, bool wake_on_key) {
    pacing_.waiting();
    update_host();
    Time t = now();
    // An empty poll's pause: long enough that a program polling for keys
    // costs next to nothing, and a key still ends it at once.
    if (wake_on_key && until <= t + kUnitsPerMs) {
        until = pacing_.empty_poll_end(t, poll_pause(t));
    } else {
        pacing_.kept_time();
    }
    // Nothing wakes the program but what it waits for and what must be
    // shown or settled meanwhile: a key, the host's wake-up (a signal, a
    // control event), a blink, a pending key.
    while (t < until) {
        Time wake = until;
        if (auto d = key_deadline()) wake = std::min(wake, std::max(*d, t));
        if (drawn_.blinking() > 0) wake = std::min(wake, (t / kBlinkHalfPeriod + 1) * kBlinkHalfPeriod);
        const bool input = wait_input(wake == kForever ? kForever : wake - t);
        const bool got = input ? read_input() : expire_keys();
        push_keys();
        if (got && wake_on_key) return;
        update_host();
        t = now();
    }
}

void BlockingPlatform::push_keys() {
    // A typed Ctrl-C ends the programs that do not use it as a key, as it
    // ends other terminal programs, and any program while it cannot be seen.
    for (std::size_t i = 0; i < keys_in_.size(); ++i)
        if (keys_in_[i].is(3) && !keys_pasted_[i] && (ctrl_c_ends_ || small_)) interrupt();
    // Keys typed at the message for a small window would act unseen.
    if (small_) keys_in_.clear();
    if (!keys_in_.empty()) quiet_since_ = now();
    // Keys beyond the buffer's room are dropped there, as the PC dropped
    // what came while its buffer was full.
    for (std::size_t i = 0; i < keys_in_.size(); ++i) keys().push(keys_in_[i], keys_pasted_[i]);
    keys_in_.clear();
    keys_pasted_.clear();
}

void BlockingPlatform::hold_while_small() {
    // The program is held while its screen cannot be shown; keys typed
    // meanwhile are dropped (push_keys), but Ctrl-C lets the user out.
    bool shown = false;
    while (small_) {
        if (!shown) {
            paint_small_message();
            shown = true;
        }
        wait_input(kUnitsPerSecond);
        if (catch_up_with_host()) shown = false;
        read_input();
        push_keys();
    }
    full_redraw_ = true;
}

void BlockingPlatform::set_window_size(int cols, int rows) {
    cols_ = cols;
    rows_ = rows;
    small_ = cols_ < kCols || rows_ < kRows;
    top_ = small_ ? 0 : (rows_ - kRows) / 2;
    left_ = small_ ? 0 : (cols_ - kCols) / 2;
    full_redraw_ = true;
}

}  // namespace con
