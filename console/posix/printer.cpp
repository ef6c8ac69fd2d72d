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

#include <cerrno>
#include <cstring>

#include "console/screen/cp437.h"

extern char** environ;

namespace con {
namespace {

// Bytes gathered before they are handed on: a chapter of millions of lines
// must not cost a system call a line.
constexpr std::size_t kChunk = 64 * 1024;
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
        else why = std::string("PRINTER.TXT cannot be written: ") + std::strerror(errno);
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

}  // namespace

volatile sig_atomic_t g_spooler_group = 0;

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

bool HostPrinter::write(std::string_view bytes) {
    if (!in_job_) {
        in_job_ = true;
        failure_.clear();
        ended_early_ = false;
        if (!path_.empty() && !begin_job()) return false;
    }
    if (!failure_.empty() || ended_early_) return false;
    append_text_as_utf8(pending_, bytes);
    if (pending_.size() >= kChunk) return flush();
    return true;
}

bool HostPrinter::flush() {
    const bool ok = path_.empty() ? append_to_file(pending_.data(), pending_.size())
                                  : send(pending_.data(), pending_.size());
    pending_.clear();
    return ok;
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
    }
    std::size_t done = 0;
    while (done < n) {
        const ssize_t w = ::write(file_fd_, bytes + done, n - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            failure_ = std::string("PRINTER.TXT cannot be written: ") + std::strerror(w < 0 ? errno : ENOSPC);
            // A job told as not printed keeps nothing in the file (cut
            // back as far as it lets itself be).
            if (file_start_ >= 0) {
                const int cut = ftruncate(file_fd_, file_start_);
                (void)cut;
            }
            close_fd(file_fd_);
            return false;
        }
        done += static_cast<std::size_t>(w);
    }
    return true;
}

std::string HostPrinter::end_job() {
    if (!in_job_) return {};
    in_job_ = false;
    if (failure_.empty() && !ended_early_ && !pending_.empty()) flush();
    pending_.clear();
    if (!path_.empty() && pid_ > 0) {
        close_fd(pipe_fd_);   // the end of its input: now it prints
        const std::string why = wait_for_spooler();
        if (failure_.empty()) failure_ = why;
    }
    if (failure_.empty() && ended_early_) failure_ = name_ + " ended before taking the whole job";
    close_fd(pipe_fd_);
    close_fd(output_fd_);
    // Opened again by the next job: the file may have been moved meanwhile.
    close_fd(file_fd_);
    std::string why = std::move(failure_);
    failure_.clear();
    return why;
}

std::string HostPrinter::wait_for_spooler() {
    const long start = now_ms();
    int status = 0;
    for (;;) {
        const pid_t r = waitpid(pid_, &status, WNOHANG);
        if (r == pid_) break;
        if (r < 0 && errno != EINTR) {
            pid_ = -1;
            g_spooler_group = 0;
            return {};
        }
        if (now_ms() - start >= limits_.finish_ms) {
            // Given up: it must not print later.
            end_spooler();
            const long seconds = (limits_.finish_ms + 999) / 1000;
            return name_ + " did not finish within " + std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
        }
        sleep_ms(2);
    }
    pid_ = -1;
    g_spooler_group = 0;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
    const std::string own = first_message_line(output_fd_);
    if (!own.empty()) return own.rfind(name_, 0) == 0 ? own : name_ + ": " + own;
    if (WIFSIGNALED(status)) return name_ + " was ended by signal " + std::to_string(WTERMSIG(status));
    return name_ + " ended with status " + std::to_string(WEXITSTATUS(status));
}

// Ends the spooler with every process of its group: SIGTERM, a grace for
// it to go, then SIGKILL for whatever is left, and reaps it.  The spooler
// is reaped last, so that its group's number cannot be taken by another
// process while the signals are sent.  One stuck in the kernel (a hung
// disc) dies when it comes out, without running on; it is not waited for.
void HostPrinter::end_spooler() {
    if (pid_ <= 0) return;
    kill(-pid_, SIGTERM);
    const long start = now_ms();
    siginfo_t info{};
    while (now_ms() - start < limits_.grace_ms) {
        info.si_pid = 0;
        if (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0 && errno != EINTR)
            break;
        if (info.si_pid == pid_) break;
        sleep_ms(5);
    }
    kill(-pid_, SIGKILL);
    const long killed = now_ms();
    while (waitpid(pid_, nullptr, WNOHANG) == 0 && now_ms() - killed < limits_.grace_ms) sleep_ms(2);
    pid_ = -1;
    g_spooler_group = 0;
}

void HostPrinter::close() {
    if (in_job_) end_job();
    close_fd(file_fd_);
}

}  // namespace con
