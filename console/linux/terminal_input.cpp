// The terminal platform's keys and waits: bytes read from standard input
// and decoded, and the waits spent blocked in ppoll() until a key or a
// signal or their time.
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "console/console.h"
#include "console/linux/terminal.h"
#include "console/linux/terminal_signals.h"

namespace con {
namespace {

constexpr Time kSecond = kUnitsPerSecond;

}  // namespace

bool TerminalPlatform::read_input() {
    keys_in_.clear();
    keys_pasted_.clear();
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
            decoder_.feed(std::string_view(buf, static_cast<std::size_t>(got)), now(), keys_in_, &keys_pasted_);
            if (static_cast<std::size_t>(got) < sizeof buf) break;
        } else {
            break;
        }
    }
    decoder_.expire(now(), keys_in_, &keys_pasted_);
    return !keys_in_.empty();
}

bool TerminalPlatform::expire_keys() {
    keys_in_.clear();
    keys_pasted_.clear();
    decoder_.expire(now(), keys_in_, &keys_pasted_);
    return !keys_in_.empty();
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

}  // namespace con
