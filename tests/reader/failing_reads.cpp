// The reads of the test programs go through this pread, which fails those
// of the file a FailingReads names and passes every other to the kernel.
#include "tests/reader/failing_reads.h"

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace {

std::atomic<ino_t> g_inode{0};
std::atomic<dev_t> g_device{0};
std::atomic<std::uint64_t> g_bad_from{0};

}  // namespace

namespace book {

FailingReads::FailingReads(const std::string& path, std::uint64_t offset) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return;
    g_bad_from = offset;
    g_device = st.st_dev;
    g_inode = st.st_ino;
}

FailingReads::~FailingReads() { g_inode = 0; }

}  // namespace book

extern "C" ssize_t pread(int fd, void* buf, size_t count, off_t offset) {
    struct stat st {};
    if (g_inode != 0 && ::fstat(fd, &st) == 0 && st.st_ino == g_inode && st.st_dev == g_device) {
        const std::uint64_t bad = g_bad_from, at = static_cast<std::uint64_t>(offset);
        if (at >= bad) {
            errno = EIO;
            return -1;
        }
        if (count > bad - at) count = static_cast<size_t>(bad - at);
    }
    return static_cast<ssize_t>(::syscall(SYS_pread64, fd, buf, count, offset));
}
