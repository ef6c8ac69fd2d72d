/*
 * Opens a file by bare name in the platform's directory and reads it through one buffer, as bytes
 * or as lines. Opening tries the exact name first, then names that differ in case. Reads take
 * bytes from the buffer and call fill() when it is used up; seek() moves within the buffer where
 * it can and otherwise empties it. The end of the file and the first error are remembered, and
 * either one stops further filling.
 */
#include "console/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "console/platform.h"

namespace con {
namespace {

// Opens a regular file for reading.  O_NONBLOCK keeps a named pipe from
// hanging the open; fstat then turns away everything but a regular file.
int open_regular(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    // The flag was needed for the open alone; with it cleared, later reads block in the ordinary
    // way.
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

// Folds A-Z only, so bytes from 128 up must match exactly.
bool same_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
        if (x != y) return false;
    }
    return true;
}

// The entries of `dir` other than `name` that match it ignoring case, in
// byte order so that the choice among several never depends on the
// directory's own order.
std::vector<std::string> case_matches(const std::string& dir, std::string_view name) {
    std::vector<std::string> found;
    DIR* d = ::opendir(dir.c_str());
    if (!d) return found;
    while (const dirent* e = ::readdir(d)) {
        std::string_view entry(e->d_name);
        if (entry != name && same_ignoring_case(entry, name)) found.emplace_back(entry);
    }
    ::closedir(d);
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace

InFile::~InFile() { close(); }

bool InFile::open(std::string_view name) {
    close();
    // A slash would lead out of the directory, and a zero byte would cut the path short at the
    // system call.
    if (name.empty() || name.find('/') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos)
        return false;
    std::string dir = platform().directory();
    if (dir.empty()) dir = ".";
    int fd = open_regular(dir + "/" + std::string(name));
    if (fd < 0) {
        for (const std::string& other : case_matches(dir, name)) {
            fd = open_regular(dir + "/" + other);
            if (fd >= 0) break;
        }
    }
    if (fd < 0) return false;
    fd_ = fd;
    return true;
}

void InFile::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    error_ = 0;
    eof_ = false;
    buf_start_ = 0;
    pos_ = len_ = 0;
}

// Keeps buf_start_ as the file offset of buf_[0]: with a start of 0 and 4096 bytes used, the next
// block starts at 4096. After a failure len_ is 0, so calling again does not move the offset.
bool InFile::fill() {
    buf_start_ += len_;
    pos_ = len_ = 0;
    if (fd_ < 0 || eof_ || error_ != 0) return false;
    ssize_t n;
    do {
        n = ::read(fd_, buf_, kBufferSize);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        error_ = errno != 0 ? errno : EIO;
        return false;
    }
    if (n == 0) {
        eof_ = true;
        return false;
    }
    len_ = static_cast<std::size_t>(n);
    return true;
}

int InFile::peek_byte() {
    if (pos_ == len_ && !fill()) return -1;
    return buf_[pos_];
}

int InFile::read_byte() {
    if (pos_ == len_ && !fill()) return -1;
    return buf_[pos_++];
}

// True on a read error as well, since peek_byte() gives -1 for both.
bool InFile::at_end() {
    int c = peek_byte();
    return c < 0 || c == 26;
}

// Stores at most max bytes with no terminating zero; the rest of a longer line is skipped. A
// result of 0 can mean an empty line or the end, which at_end() tells apart.
std::size_t InFile::read_line(char* out, std::size_t max) {
    std::size_t stored = 0;
    for (;;) {
        if (pos_ == len_ && !fill()) return stored;
        const unsigned char* start = buf_ + pos_;
        const unsigned char* end = buf_ + len_;
        const unsigned char* p = start;
        while (p < end && *p != 13 && *p != 10 && *p != 26) ++p;
        std::size_t take = std::min(static_cast<std::size_t>(p - start), max - stored);
        if (take > 0) {
            std::memcpy(out + stored, start, take);
            stored += take;
        }
        pos_ = static_cast<std::size_t>(p - buf_);
        if (p == end) continue;   // the line goes on in the next block
        if (*p == 26) return stored;   // the file ends here; the 26 stays unread
        ++pos_;
        // The 13 may be the last byte of a block; peek_byte() then loads the next one, so a 10
        // there still belongs to this line ending.
        if (*p == 13 && peek_byte() == 10) ++pos_;
        return stored;
    }
}

void InFile::seek(std::uint64_t offset) {
    if (fd_ < 0) return;
    // With buf_start_ 4096 and len_ 100, offset 4150 just sets pos_ to 54. Offset 4196 also
    // qualifies, as the next fill() reads from there.
    if (offset >= buf_start_ && offset <= buf_start_ + len_) {
        pos_ = static_cast<std::size_t>(offset - buf_start_);
        return;
    }
    if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) {
        // The recorded error keeps fill() from reading at the old position as if it were the new
        // one.
        if (error_ == 0) error_ = errno != 0 ? errno : EIO;
    }
    buf_start_ = offset;
    pos_ = len_ = 0;
    eof_ = false;
}

}  // namespace con
