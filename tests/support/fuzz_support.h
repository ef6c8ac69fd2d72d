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
    Scratch();
    ~Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    const std::string& path() const { return path_; }
    // A new file each time: a disc's file system may flush a file that is
    // cut back to nothing and written again.
    void write(const std::string& name, std::string_view bytes);

private:
    std::string path_;
    std::vector<std::string> written_;
};

// The bytes with all but printable ASCII as \xNN, for a message.
std::string printable(std::string_view s);

}  // namespace fuzz
