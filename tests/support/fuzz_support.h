#pragma once
// What the fuzz targets share: a check that stops the run with a message
// (libFuzzer then keeps the input), a reader that takes the fuzzer's bytes
// as a stream of choices, and a folder of their own for the files they write.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#define FUZZ_CHECK(cond, ...)                                                   \
    do {                                                                        \
        if (!(cond)) {                                                          \
            std::fprintf(stderr, "%s:%d: check failed: %s\n  ", __FILE__,       \
                         __LINE__, #cond);                                      \
            std::fprintf(stderr, __VA_ARGS__);                                  \
            std::fputc('\n', stderr);                                           \
            std::abort();                                                       \
        }                                                                       \
    } while (0)

namespace fuzz {

// The input as choices; once it runs out every choice is 0.
class Choices {
public:
    Choices(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool empty() const { return pos_ >= size_; }
    std::size_t left() const { return size_ - pos_; }
    std::uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    unsigned below(unsigned n) { return n == 0 ? 0 : byte() % n; }
    unsigned word() {
        unsigned lo = byte();
        return lo | static_cast<unsigned>(byte()) << 8;
    }
    // The next n bytes (fewer at the end).
    std::string_view take(std::size_t n) {
        if (n > left()) n = left();
        std::string_view s(reinterpret_cast<const char*>(data_ + pos_), n);
        pos_ += n;
        return s;
    }
    std::string_view rest() { return take(left()); }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// A folder made once for the whole run of a target, removed at its exit.
class Scratch {
public:
    // In memory where the host has such a folder: a target writes a file
    // on every run.
    Scratch() {
        std::string tmpl = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        tmpl += "/pcprograms-fuzz-XXXXXX";
        const char* made = ::mkdtemp(tmpl.data());
        if (!made) {
            std::perror("mkdtemp");
            std::abort();
        }
        path_ = made;
    }
    ~Scratch() {
        for (const std::string& f : written_) ::unlink((path_ + "/" + f).c_str());
        ::rmdir(path_.c_str());
    }
    const std::string& path() const { return path_; }
    // A new file each time: a disc's file system may flush a file that is
    // cut back to nothing and written again.
    void write(const std::string& name, std::string_view bytes) {
        ::unlink((path_ + "/" + name).c_str());
        std::ofstream out(path_ + "/" + name, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "cannot write %s/%s\n", path_.c_str(), name.c_str());
            std::abort();
        }
        for (const std::string& f : written_)
            if (f == name) return;
        written_.push_back(name);
    }

private:
    std::string path_;
    std::vector<std::string> written_;
};

inline std::string printable(std::string_view s) {
    std::string out;
    for (unsigned char c : s) {
        if (c >= 32 && c < 127 && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        }
    }
    return out;
}

}  // namespace fuzz
