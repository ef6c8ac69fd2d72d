#include "console/posix/printer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>


extern char** environ;

namespace con {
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

void close_fd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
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

// PRINTER.TXT opened for appending, created 0644 when missing: never
// through a link (O_NOFOLLOW), never blocked by a named pipe (O_NONBLOCK),
// never a terminal of ours (O_NOCTTY), and only a regular file is kept.
// Else -1, with the reason in `why`.
int open_printer_file(const std::string& path, std::string& why) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                          0644);
    if (fd < 0) {
        // A pipe with no reader gives ENXIO, a folder EISDIR.
        if (errno == ELOOP) why = "PRINTER.TXT is a link, not a file";
        else if (errno == ENXIO || errno == EISDIR) why = "PRINTER.TXT is not a regular file";
        else why = std::string("PRINTER.TXT: ") + std::strerror(errno);
        return -1;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        why = "PRINTER.TXT is not a regular file";
        return -1;
    }
    return fd;
}

// The PRINTER.TXT job being written now, for a signal that ends the
// program while it is.  Lock-free atomics: a handler may read them.
std::atomic<int> g_file_job_fd{-1};        // -1: none
std::atomic<off_t> g_file_job_start{-1};   // the file's length before the job
// What the job will have written once the write under way is whole: set
// before it, so that a signal delivered as the write returns finds the
// file as the job made it.
std::atomic<off_t> g_file_job_written{0};
#ifdef __linux__
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<off_t>::is_always_lock_free,
              "a signal handler reads them");
#endif

}  // namespace

volatile sig_atomic_t g_spooler_group = 0;

void abandon_print_job() {
    const pid_t group = g_spooler_group;
    if (group > 0) kill(-group, SIGKILL);
    const int fd = g_file_job_fd.load();
    if (fd >= 0) cut_back_own_job(fd, g_file_job_start.load(), g_file_job_written.load());
}

bool cut_back_own_job(int fd, off_t start, off_t written) {
    // Without a lock another program may write the file too: anything but
    // exactly what the job made of it is left as it is.
    struct stat st {};
    if (fd < 0 || start < 0 || fstat(fd, &st) != 0 || st.st_size != start + written) return false;
    return ftruncate(fd, start) == 0;
}

HostPrinter::~HostPrinter() { close(); }

bool HostPrinter::open(std::string_view search_path) {
    path_ = find_on_path(search_path, "lpr");
    if (path_.empty()) path_ = find_on_path(search_path, "lp");
    name_ = path_.empty() ? "" : path_.substr(path_.rfind('/') + 1);
    if (!path_.empty()) return true;
    // No spooler: the jobs go to the file, made at the first write.
    return access(folder_.c_str(), W_OK) == 0;
}

bool HostPrinter::begin_job() {
    ended_early_ = false;
    return path_.empty() || start_spooler();
}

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

bool HostPrinter::hand_on(const std::string& text) {
    return path_.empty() ? append_to_file(text.data(), text.size()) : send(text.data(), text.size());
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

bool HostPrinter::append_to_file(const char* bytes, std::size_t n) {
    if (file_fd_ < 0) {
        file_fd_ = open_printer_file(folder_ + "/PRINTER.TXT", failure_);
        if (file_fd_ < 0) return false;
        struct stat st {};
        file_start_ = fstat(file_fd_, &st) == 0 ? st.st_size : -1;
        file_written_ = 0;
        g_file_job_start = file_start_;
        g_file_job_written = 0;
        g_file_job_fd = file_fd_;
    }
    std::size_t done = 0;
    while (done < n) {
        g_file_job_written = file_written_ + static_cast<off_t>(n - done);
        const ssize_t w = ::write(file_fd_, bytes + done, n - done);
        if (w > 0) file_written_ += w;
        g_file_job_written = file_written_;
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            failure_ = std::string("PRINTER.TXT: ") + std::strerror(w < 0 ? errno : ENOSPC);
            // A job told as not printed keeps nothing in the file, where
            // it can be cut back out.
            cut_back_own_job(file_fd_, file_start_, file_written_);
            close_file();
            return false;
        }
        done += static_cast<std::size_t>(w);
    }
    return true;
}

// The job's file is closed: a signal from here on has nothing to cut.
void HostPrinter::close_file() {
    if (file_fd_ >= 0 && file_fd_ == g_file_job_fd) g_file_job_fd = -1;
    close_fd(file_fd_);
}

void HostPrinter::finish_job() {
    if (!path_.empty() && pid_ > 0) {
        close_fd(pipe_fd_);   // the end of its input: now it prints
        const std::string why = wait_for_spooler();
        if (failure_.empty()) failure_ = why;
    }
    if (failure_.empty() && ended_early_) failure_ = name_ + " ended before taking the whole job";
    close_fd(pipe_fd_);
    close_fd(output_fd_);
    // Opened again by the next job: the file may have been moved meanwhile.
    close_file();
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

void HostPrinter::close() {
    if (in_job_) end_job();
    close_file();
}

}  // namespace con
