// The pseudo-terminal the terminal benchmarks run their subjects on.
#pragma once

#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace bench {

// Forks a child on a fresh pseudo-terminal of rows x cols with TERM set as a
// modern terminal emulator sets it; returns forkpty's result (0 in the
// child) and the parent's side in `master`.  A failed fork ends the run.
inline pid_t fork_on_pty(int& master, unsigned short rows = 30, unsigned short cols = 100) {
    winsize ws {};
    ws.ws_row = rows;
    ws.ws_col = cols;
    const pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
    if (pid < 0) {
        std::perror("forkpty");
        std::exit(1);
    }
    if (pid == 0) setenv("TERM", "xterm-256color", 1);
    return pid;
}

}  // namespace bench
