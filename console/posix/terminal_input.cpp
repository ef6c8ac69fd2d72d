// The terminal platform's keys and waits: bytes read from standard input
// and decoded into the key buffer, and every wait of the program spent
// blocked in ppoll() until a key, a signal, a blink or its time.
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "console/console.h"
#include "console/posix/terminal.h"
#include "console/posix/terminal_signals.h"
#include "console/platform/console_state.h"
#include "console/platform/poll_pause.h"
#include "console/sound/host.h"

namespace con {
namespace {

constexpr Time kSecond = kUnitsPerSecond;

}  // namespace

bool TerminalPlatform::read_input() {
    decoded_.clear();
    decoded_pasted_.clear();
    char buf[512];
    for (;;) {
        pollfd pfd {STDIN_FILENO, POLLIN, 0};
        int n = poll(&pfd, 1, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        if (pfd.revents & (POLLIN | POLLHUP | POLLERR)) {
            ssize_t got = read(STDIN_FILENO, buf, sizeof buf);
            if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (got <= 0) {
                // The terminal has gone: nobody can see or type any more.
                end_program(128 + SIGHUP);
            }
            decoder_.feed(std::string_view(buf, static_cast<std::size_t>(got)), now(), decoded_, &decoded_pasted_);
            if (static_cast<std::size_t>(got) < sizeof buf) break;
        } else {
            break;
        }
    }
    decoder_.expire(now(), decoded_, &decoded_pasted_);
    return !decoded_.empty();
}

bool TerminalPlatform::expire_keys() {
    decoded_.clear();
    decoded_pasted_.clear();
    decoder_.expire(now(), decoded_, &decoded_pasted_);
    return !decoded_.empty();
}

void TerminalPlatform::push_keys() {
    // A typed Ctrl-C ends the programs that do not use it as a key, as it
    // ends other terminal programs, and any program while it cannot be seen.
    for (std::size_t i = 0; i < decoded_.size(); ++i)
        if (decoded_[i].is(3) && !decoded_pasted_[i] && (ctrl_c_ends_ || small_)) interrupt();
    // Keys typed at the message for a small terminal would act unseen.
    if (small_) {
        decoded_.clear();
        decoded_pasted_.clear();
    }
    if (!decoded_.empty()) quiet_since_ = now();
    // Keys beyond the buffer's room are dropped there, as the PC dropped
    // what came while its buffer was full.
    for (std::size_t i = 0; i < decoded_.size(); ++i) keys().push(decoded_[i], decoded_pasted_[i]);
    decoded_.clear();
    decoded_pasted_.clear();
}

bool TerminalPlatform::wait_input(Time wait) {
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {g_wake[0], POLLIN, 0}};
    // Rounded up: waking a little early would only cost another round.
    // Without the self-pipe a signal could not end a wait for ever.
    const bool forever = wait == kForever && g_wake[0] >= 0;
    std::uint64_t ns = (std::min<Time>(wait, 3600 * kSecond) * 100000 + 119317) / 119318;
    timespec ts {static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
    int n = ppoll(fds, g_wake[0] >= 0 ? 2 : 1, forever ? nullptr : &ts, nullptr);
    if (n > 0 && g_wake[0] >= 0 && (fds[1].revents & POLLIN)) {
        char drain[64];
        while (read(g_wake[0], drain, sizeof drain) > 0) {
        }
    }
    return n > 0 && (fds[0].revents != 0);
}

bool TerminalPlatform::user_turn() {
    update_terminal();
    bool got = read_input();
    push_keys();
    return got;
}

void TerminalPlatform::take_arrived_keys() {
    // The screen is brought up to date as at a key check: a program that
    // discards keys between long stretches of work shows what it is doing.
    user_turn();
}

// A key check returns at once; a loop of nothing but checks waits a little
// at each (PollPacing).
void TerminalPlatform::empty_key_check() {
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

Time TerminalPlatform::poll_pause(Time now) const {
    return empty_poll_pause(now, quiet_since_, sound_host::sounding());
}

void TerminalPlatform::pass_time(Time until, bool wake_on_key) {
    pacing_.waiting();
    update_terminal();
    Time t = now();
    // An empty poll's pause: long enough that a program polling for keys
    // costs next to nothing, and a key still ends it at once.
    if (wake_on_key && until <= t + kUnitsPerMs) {
        until = pacing_.empty_poll_end(t, poll_pause(t));
    } else {
        pacing_.kept_time();
    }
    // Nothing wakes the program but what it waits for and what must be
    // shown or settled meanwhile: a key, a signal, a blink, a pending Esc.
    while (t < until) {
        Time wake = until;
        if (auto d = decoder_.deadline()) wake = std::min(wake, std::max(*d, t));
        if (drawn_.blinking() > 0) wake = std::min(wake, (t / kBlinkHalfPeriod + 1) * kBlinkHalfPeriod);
        bool input = wait_input(wake == kForever ? kForever : wake - t);
        bool got = input ? read_input() : expire_keys();
        push_keys();
        if (got && wake_on_key) return;
        if (g_resized || g_resumed || drawn_.flipped(blink_shown_at(now())))
            update_terminal();
        t = now();
    }
}

}  // namespace con
