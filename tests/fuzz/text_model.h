#pragma once
// The line rules of the programs' text files, written plainly from their
// description over a whole file held in memory: what con::InFile must give.
#include <cstdint>
#include <string>
#include <string_view>

// The model is no code under test: the fuzzer need not trace its branches,
// which over a 64 KiB line would cost most of each run.
#if defined(__clang__)
#define FUZZ_UNTRACED __attribute__((no_sanitize("coverage")))
#else
#define FUZZ_UNTRACED
#endif

namespace fuzz {

class TextModel {
public:
    explicit TextModel(std::string_view bytes) : bytes_(bytes) {}

    FUZZ_UNTRACED int read_byte() { return pos_ < bytes_.size() ? static_cast<unsigned char>(bytes_[pos_++]) : -1; }
    FUZZ_UNTRACED int peek_byte() const { return pos_ < bytes_.size() ? static_cast<unsigned char>(bytes_[pos_]) : -1; }
    FUZZ_UNTRACED bool at_end() const {
        int c = peek_byte();
        return c < 0 || c == 26;
    }
    // The next line, of which the first `max` characters are kept.
    FUZZ_UNTRACED std::string read_line(std::size_t max) {
        std::string line;
        for (;;) {
            int c = peek_byte();
            if (c < 0 || c == 26) return line;   // a 26 is never read past
            ++pos_;
            if (c == 10) return line;
            if (c == 13) {
                if (peek_byte() == 10) ++pos_;
                return line;
            }
            if (line.size() < max) line += static_cast<char>(c);
        }
    }
    std::uint64_t tell() const { return pos_; }
    void seek(std::uint64_t offset) { pos_ = offset; }

private:
    std::string bytes_;
    std::uint64_t pos_ = 0;
};

}  // namespace fuzz
