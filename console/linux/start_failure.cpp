#include "console/linux/start_failure.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "console/linux/terminal_curses.h"

extern char* program_invocation_short_name;

namespace con {
namespace {

// Set once main() runs: before it only the statics are being made, and all
// they can fail for is memory.
bool g_main_reached = false;
std::terminate_handler g_previous_terminate = nullptr;

// An exception that escapes a static's construction cannot be caught (the
// C library called it); the program has done nothing yet, so it says why
// it cannot start and ends with status 1 instead of aborting.
void before_main_terminate() {
    if (!g_main_reached) {
        char line[160], note[80];
        const int n = std::snprintf(line, sizeof line, "%s: not enough memory to start%s\n",
                                    program_invocation_short_name, memory_limit_note(note, sizeof note));
        if (n > 0) (void)!write(STDERR_FILENO, line, static_cast<std::size_t>(n) < sizeof line ? n : sizeof line - 1);
        _exit(1);
    }
    if (g_previous_terminate != nullptr) g_previous_terminate();
    std::abort();
}

// Before every static of the program is made (the lowest priority number
// runs first).
__attribute__((constructor(101))) void install_before_main_terminate() {
    g_previous_terminate = std::set_terminate(before_main_terminate);
}

}  // namespace

void main_reached() { g_main_reached = true; }

const char* memory_limit_note(char* out, std::size_t size) {
    if (size == 0) return out;
    out[0] = '\0';
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        std::snprintf(out, size, " (ulimit -v limits the program to %llu kB)",
                      static_cast<unsigned long long>(limit.rlim_cur / 1024));
    return out;
}

std::string terminal_failure(int setup_errno, int setup_err) {
    const char* term = std::getenv("TERM");
    const std::string named = std::string("TERM=") + (term != nullptr ? term : "");
    // A description that could not be read for want of memory is not an
    // unknown type.
    if (setup_errno == ENOMEM) {
        char note[80];
        return std::string("not enough memory to set up the terminal") + memory_limit_note(note, sizeof note);
    }
    if (setup_err == 0) return "this terminal type is unknown (" + named + ")";
    return "no terminal descriptions (terminfo) were found for " + named;
}

}  // namespace con
