/*
 * Reaches the host's folders and files through POSIX calls: a folder is listed or tested, and a
 * regular file is opened into a handle that the caller reads at offsets and then closes. Failures
 * come back as empty results, kNone or an errno value, which describe_error turns into text.
 */
#include "console/files/host_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <cstdlib>

namespace con::host_files {

// O_NONBLOCK keeps a named pipe from hanging the open; fstat then turns
// away everything but a regular file.
Handle open_regular(const std::string& dir, std::string_view name) {
    const std::string path = dir + "/" + std::string(name);
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return kNone;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return kNone;
    }
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

// A folder that cannot be opened gives an empty list, just as one without entries would;
// folder_lists tells the two apart.
std::vector<std::string> entries(const std::string& dir) {
    std::vector<std::string> names;
    DIR* d = ::opendir(dir.c_str());
    if (!d) return names;
    while (const dirent* e = ::readdir(d)) names.emplace_back(e->d_name);
    ::closedir(d);
    return names;
}

bool folder_lists(const std::string& dir, int* error) {
    DIR* d = ::opendir(dir.c_str());
    if (!d) {
        *error = errno;
        return false;
    }
    ::closedir(d);
    return true;
}

// pread leaves the descriptor's position alone, so reads at different offsets do not disturb each
// other. Fewer than `size` bytes may come back, 0 at the end of the file; `error` is set only on
// failure.
long long read_at(Handle file, unsigned char* out, std::size_t size, std::uint64_t offset, int* error) {
    ssize_t n;
    do {
        n = ::pread(static_cast<int>(file), out, size, static_cast<off_t>(offset));
    } while (n < 0 && errno == EINTR);
    if (n < 0) *error = errno != 0 ? errno : EIO;
    return n;
}

void close(Handle file) {
    if (file != kNone) ::close(static_cast<int>(file));
}

std::string describe_error(int error) { return std::strerror(error); }
std::string installed_sample_book() {
#ifdef SAMPLE_BOOK_FROM_BINDIR
    char exe[4096];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return {};
    std::string path(exe, static_cast<std::size_t>(n));
    // The last slash is kept: /usr/bin/app leaves /usr/bin/ to put the macro's path after.
    path = path.substr(0, path.rfind('/') + 1) + SAMPLE_BOOK_FROM_BINDIR;
    // Null when the folder does not exist; otherwise malloc'd, hence the free.
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr) return {};
    std::string folder(real);
    std::free(real);
    struct stat st;
    if (::stat((folder + "/BOOK.CFG").c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    return folder;
#else
    return {};
#endif
}

}  // namespace con::host_files
