// The host printer's spooler: started without a shell in a session of its
// own, fed the job through a pipe, waited for within limits, and ended with
// all its processes when it is given up.
#include "console/linux/printer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "console/linux/printer_parts.h"

extern char** environ;

namespace con {

using printer_parts::close_fd;

namespace {

constexpr std::size_t kMessageMax = 512;

long now_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}

void sleep_ms(long ms) {
    timespec ts{ms / 1000, (ms % 1000) * 1'000'000};
    nanosleep(&ts, nullptr);
}

// The first line of what the spooler wrote that is not blank, trimmed.
std::string first_message_line(int fd) {
    if (fd < 0) return {};
    char buf[kMessageMax];
    const ssize_t n = pread(fd, buf, sizeof buf, 0);
    if (n <= 0) return {};
    std::string_view text(buf, static_cast<std::size_t>(n));
    while (!text.empty()) {
        const std::size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        if (!line.empty()) return std::string(line);
        if (eol == std::string_view::npos) break;
        text.remove_prefix(eol + 1);
    }
    return {};
}

}  // namespace

namespace printer_parts {

std::string find_on_path(std::string_view search_path, const char* name) {
    while (true) {
        const std::size_t colon = search_path.find(':');
        const std::string dir(search_path.substr(0, colon));
        if (!dir.empty()) {
            const std::string full = dir + "/" + name;
            struct stat st {};
            if (stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(full.c_str(), X_OK) == 0)
                return full;
        }
        if (colon == std::string_view::npos) return {};
        search_path.remove_prefix(colon + 1);
    }
}

}  // namespace printer_parts

volatile sig_atomic_t g_spooler_group = 0;

bool HostPrinter::start_spooler() {
    int p[2];
    if (pipe2(p, O_CLOEXEC) != 0) {
        failure_ = name_ + " cannot be started: " + std::strerror(errno);
        return false;
    }
    output_fd_ = memfd_create("spooler-output", MFD_CLOEXEC);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, p[0], STDIN_FILENO);
    if (output_fd_ >= 0) {
        posix_spawn_file_actions_adddup2(&fa, output_fd_, STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&fa, output_fd_, STDERR_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&fa, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&fa, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults, none;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGXFSZ);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setsigmask(&attr, &none);
    // A session of its own: no terminal to ask for a password on, and a
    // process group whose every member can be ended with it.
    short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
#ifdef POSIX_SPAWN_SETSID
    flags |= POSIX_SPAWN_SETSID;
#else
    flags |= POSIX_SPAWN_SETPGROUP;
#endif
    posix_spawnattr_setflags(&attr, flags);
    std::string arg0 = name_;
    char* argv[] = {arg0.data(), nullptr};
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, path_.c_str(), &fa, &attr, argv, environ);
    posix_spawn_file_actions_destroy(&fa);
    posix_spawnattr_destroy(&attr);
    ::close(p[0]);
    if (rc != 0) {
        ::close(p[1]);
        close_fd(output_fd_);
        failure_ = name_ + " cannot be started: " + std::strerror(rc);
        return false;
    }
    pipe_fd_ = p[1];
    pid_ = pid;
    g_spooler_group = pid;
    fcntl(pipe_fd_, F_SETFL, O_NONBLOCK);
    return true;
}

bool HostPrinter::send(const char* bytes, std::size_t n) {
    std::size_t done = 0;
    long progress = now_ms();
    while (done < n) {
        const ssize_t w = ::write(pipe_fd_, bytes + done, n - done);
        if (w > 0) {
            done += static_cast<std::size_t>(w);
            progress = now_ms();
            continue;
        }
        if (w < 0 && errno == EINTR) continue;
        if (w < 0 && errno == EAGAIN && now_ms() - progress < limits_.stall_ms) {
            pollfd pfd{pipe_fd_, POLLOUT, 0};
            poll(&pfd, 1, 50);
            continue;
        }
        if (w < 0 && errno == EPIPE) {
            ended_early_ = true;   // its exit tells why
        } else {
            // It takes nothing: the job is void, and so is the spooler.
            failure_ = name_ + " stopped taking the job";
            end_spooler();
        }
        close_fd(pipe_fd_);
        return false;
    }
    return true;
}

std::string HostPrinter::wait_for_spooler() {
    if (!spooler_ends_within(limits_.finish_ms)) {
        // Given up: it must not print later.
        end_spooler();
        const long seconds = (limits_.finish_ms + 999) / 1000;
        return name_ + " did not finish within " + std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
    }
    const int status = reap_spooler();
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
    const std::string own = first_message_line(output_fd_);
    if (!own.empty()) return own.rfind(name_, 0) == 0 ? own : name_ + ": " + own;
    if (WIFSIGNALED(status)) return name_ + " was ended by signal " + std::to_string(WTERMSIG(status));
    return name_ + " ended with status " + std::to_string(WEXITSTATUS(status));
}

// True once the spooler has ended (or is no child of ours to wait for),
// within `ms`.  It is left unreaped: while it is a zombie its process
// group's number stays its own, so that the group can still be signalled.
bool HostPrinter::spooler_ends_within(long ms) {
    const long start = now_ms();
    for (;;) {
        siginfo_t info{};
        if (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
            if (errno != EINTR) return true;
        } else if (info.si_pid == pid_) {
            return true;
        }
        if (now_ms() - start >= ms) return false;
        sleep_ms(2);
    }
}

// Reaps the ended spooler and gives its status (0 when there was none to
// reap).  Its group is forgotten first: once it is reaped another process
// may take the number, which a signal's handler must not end.
int HostPrinter::reap_spooler() {
    g_spooler_group = 0;
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0) {
        if (errno != EINTR) {
            status = 0;
            break;
        }
    }
    pid_ = -1;
    return status;
}

// Ends the spooler with every process of its group: SIGTERM, a grace for
// it to go, then SIGKILL for whatever is left, and reaps it.  The spooler
// is reaped last, so that its group's number cannot be taken by another
// process while the signals are sent.  One stuck in the kernel (a hung
// disc) dies when it comes out, without running on; it is not waited for.
void HostPrinter::end_spooler() {
    if (pid_ <= 0) return;
    kill(-pid_, SIGTERM);
    spooler_ends_within(limits_.grace_ms);
    kill(-pid_, SIGKILL);
    if (spooler_ends_within(limits_.grace_ms)) {
        reap_spooler();
        return;
    }
    g_spooler_group = 0;
    pid_ = -1;
}

}  // namespace con
