// The host printer's file: each job appended to PRINTER.TXT, a regular
// file only, and a job that fails (or that a signal ends) cut back out.
#include "console/linux/printer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "console/linux/printer_parts.h"

namespace con {

using printer_parts::close_fd;

namespace {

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

void printer_parts::abandon_file_job() {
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

}  // namespace con
