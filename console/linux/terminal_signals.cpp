// The terminal's signals: an end, a crash, a resize, a stop and a resume,
// each of which puts the terminal back or brings the program's modes again.
#include "console/linux/terminal_signals.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "console/linux/printer.h"   // abandon_print_job

namespace con {

termios g_saved_modes;
volatile sig_atomic_t g_have_modes = 0;
termios g_program_modes;
volatile sig_atomic_t g_have_program_modes = 0;
int g_wake[2] = {-1, -1};
volatile sig_atomic_t g_resized = 0;
volatile sig_atomic_t g_resumed = 0;

namespace {

// The reset sequence, kept twice: the handlers write the one published
// while the next is copied into the other.
struct ResetSequence {
    char bytes[kResetMax];
    std::size_t len;
};
ResetSequence g_reset[2];
// Which of them is whole (-1: none).  An atomic, not a volatile: a signal
// may run its handler on another thread, which must see the bytes copied
// before the index that names them.
std::atomic<int> g_reset_ready{-1};
static_assert(std::atomic<int>::is_always_lock_free, "a handler may read it");

void wake_main() {
    if (g_wake[1] >= 0) {
        char b = 0;
        ssize_t r = write(g_wake[1], &b, 1);
        (void)r;
    }
}

void restore_from_handler() {
    const std::string_view reset = published_reset();
    if (!reset.empty()) {
        ssize_t r = write(STDOUT_FILENO, reset.data(), reset.size());
        (void)r;
    }
    if (g_have_modes) tcsetattr(STDIN_FILENO, TCSANOW, &g_saved_modes);
}

void on_terminate(int sig) {
    restore_from_handler();
    // A print job cut short by the program's end must not print in part.
    abandon_print_job();
    _exit(128 + sig);
}

void on_crash(int sig) {
    // SA_RESETHAND has put the default action back: re-raising it gives the
    // usual core dump and exit status.
    restore_from_handler();
    abandon_print_job();
    raise(sig);
}

// The kernel sends these to the thread whose write failed, as from the
// process itself: a write to a spooler that went away, or past the
// file-size limit (PRINTER.TXT).  That write then fails, which the printer
// tells.
bool from_own_write(const siginfo_t* info) {
    return info != nullptr && info->si_code == SI_USER && info->si_pid == getpid();
}

// A file-size limit sent by anyone else ends the program as by default
// (with a core dump, where those are kept), the terminal put back first.
void on_file_limit(int sig, siginfo_t* info, void*) {
    if (from_own_write(info)) return;
    restore_from_handler();
    abandon_print_job();
    signal(sig, SIG_DFL);
    raise(sig);
}

// A broken pipe sent by anyone else ends the program with 128 + 13, as
// the other ending signals do.
void on_broken_pipe(int sig, siginfo_t* info, void*) {
    if (from_own_write(info)) return;
    on_terminate(sig);
}

void on_resize(int) {
    int saved = errno;
    g_resized = 1;
    wake_main();
    errno = saved;
}

void install(int sig, void (*handler)(int), int flags) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = flags;
    sigaction(sig, &sa, nullptr);
}

// The program's modes at once, so that keys typed now are not echoed; the
// screen is redrawn whole where the program next looks at the terminal.
void take_terminal_back() {
    if (g_have_program_modes) tcsetattr(STDIN_FILENO, TCSANOW, &g_program_modes);
    g_resumed = 1;
    wake_main();
}

// A stop (kill -TSTP, job control): the terminal is handed back as it was
// before the program, then the process stops for real.  With no shell to
// continue it (a process group with no job control: a tmux pane or an
// xterm -e started on the program) the system drops the stop and raise()
// returns at once: the program takes the terminal back, as on a resume.
void on_stop(int sig) {
    int saved = errno;
    restore_from_handler();
    install(sig, SIG_DFL, 0);
    sigset_t just;
    sigemptyset(&just);
    sigaddset(&just, sig);
    pthread_sigmask(SIG_UNBLOCK, &just, nullptr);
    raise(sig);
    // Continued here, after on_continue has run, or never stopped.
    install(sig, on_stop, 0);
    take_terminal_back();
    errno = saved;
}

// A resume (fg, kill -CONT), with or without a stop of ours before it.
void on_continue(int) {
    int saved = errno;
    take_terminal_back();
    errno = saved;
}

}  // namespace

void add_reset(std::string& sequence, std::string_view s) {
    if (sequence.size() + s.size() <= kResetMax) sequence += s;
}

void publish_reset(const std::string& sequence) {
    const int next = g_reset_ready.load(std::memory_order_relaxed) == 0 ? 1 : 0;
    ResetSequence& r = g_reset[next];
    r.len = std::min(sequence.size(), kResetMax);
    std::memcpy(r.bytes, sequence.data(), r.len);
    g_reset_ready.store(next, std::memory_order_release);
}

void withdraw_reset() { g_reset_ready.store(-1, std::memory_order_release); }

std::string_view published_reset() {
    const int ready = g_reset_ready.load(std::memory_order_acquire);
    if (ready < 0) return {};
    return std::string_view(g_reset[ready].bytes, g_reset[ready].len);
}

void install_signal_handlers() {
    // Every signal whose default ends the process puts the terminal back
    // first.  The key signals cannot come from the keyboard in raw mode.
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGIO,
                    SIGPWR, SIGSTKFLT})
        install(sig, on_terminate, 0);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) install(sig, on_terminate, 0);
    // Those that dump core keep their default, raised again once the
    // terminal is back.
    for (int sig : {SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGXCPU})
        install(sig, on_crash, SA_RESETHAND | SA_NODEFER);
    // A failed write of our own must fail, not end us; the same signal from
    // outside ends the program.  (A handler, not SIG_IGN, also leaves a
    // spooler its default: exec resets a handled signal, not an ignored one.)
    auto own_write = [](int sig, void (*handler)(int, siginfo_t*, void*)) {
        struct sigaction sa {};
        sa.sa_sigaction = handler;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_SIGINFO | SA_NODEFER | SA_RESTART;
        sigaction(sig, &sa, nullptr);
    };
    own_write(SIGXFSZ, on_file_limit);
    own_write(SIGPIPE, on_broken_pipe);
    install(SIGWINCH, on_resize, SA_RESTART);
    install(SIGTSTP, on_stop, 0);
    install(SIGCONT, on_continue, SA_RESTART);
}

HeldStops::HeldStops() { hold(); }

HeldStops::~HeldStops() { release(); }

void HeldStops::hold() {
    if (held_) return;
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGTSTP);
    pthread_sigmask(SIG_BLOCK, &stops, &before_);
    held_ = true;
}

void HeldStops::release() {
    if (!held_) return;
    held_ = false;
    // A stop that came meanwhile is handled here, after what was sent.
    pthread_sigmask(SIG_SETMASK, &before_, nullptr);
}

}  // namespace con
