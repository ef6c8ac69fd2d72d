#pragma once
// The line rules of the programs' text files, written plainly from their
// description over a whole file held in memory: what con::InFile must give,
// for a file of code page 437 and for one of UTF-8.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/screen/utf8_text.h"

// The model is no code under test: the fuzzer need not trace its branches,
// which over a 64 KiB line would cost most of each run.
#if defined(__clang__)
#define FUZZ_UNTRACED __attribute__((no_sanitize("coverage")))
#else
#define FUZZ_UNTRACED
#endif

namespace fuzz {

// The length of the well-formed UTF-8 character at s[i] (the Unicode
// standard's table of byte ranges), its code in *ch; 0 when the bytes there
// are no character, -1 when s ends inside one.
FUZZ_UNTRACED inline int utf8_character(std::string_view s, std::size_t i, char32_t* ch) {
    struct Form {
        unsigned char lead_lo, lead_hi, second_lo, second_hi;
        int length;
    };
    static constexpr Form kForms[] = {
        {0x00, 0x7F, 0, 0, 1},       {0xC2, 0xDF, 0x80, 0xBF, 2}, {0xE0, 0xE0, 0xA0, 0xBF, 3},
        {0xE1, 0xEC, 0x80, 0xBF, 3}, {0xED, 0xED, 0x80, 0x9F, 3}, {0xEE, 0xEF, 0x80, 0xBF, 3},
        {0xF0, 0xF0, 0x90, 0xBF, 4}, {0xF1, 0xF3, 0x80, 0xBF, 4}, {0xF4, 0xF4, 0x80, 0x8F, 4},
    };
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    for (const Form& f : kForms) {
        if (byte(i) < f.lead_lo || byte(i) > f.lead_hi) continue;
        char32_t c = f.length == 1 ? byte(i) : byte(i) & (0xFF >> (f.length + 1));
        for (int k = 1; k < f.length; ++k) {
            if (i + static_cast<std::size_t>(k) >= s.size()) return -1;
            const unsigned char b = byte(i + static_cast<std::size_t>(k));
            const unsigned char lo = k == 1 ? f.second_lo : 0x80, hi = k == 1 ? f.second_hi : 0xBF;
            if (b < lo || b > hi) return 0;
            c = c << 6 | (b & 0x3F);
        }
        *ch = c;
        return f.length;
    }
    return 0;
}

// The kind of a file of these bytes: a byte-order mark, or a first block of
// 64 KiB that is well-formed up to a byte 26 and holds a character of more
// than one byte, makes it UTF-8.  A character that the block's end cuts in
// a longer file is such a character.
FUZZ_UNTRACED inline con::TextKind text_kind(std::string_view file) {
    if (file.substr(0, 3) == "\xEF\xBB\xBF") return {con::TextEncoding::utf8, 3};
    constexpr std::size_t kBlock = 64 * 1024;
    std::string_view block = file.substr(0, kBlock);
    // A full block may be followed by the rest of a character it cuts.
    const bool full = file.size() > kBlock;
    const std::size_t eof = block.find('\x1a');
    block = block.substr(0, eof);
    bool multibyte = false;
    for (std::size_t i = 0; i < block.size();) {
        char32_t c;
        const int n = utf8_character(block, i, &c);
        if (n < 0 && full && eof == std::string_view::npos) {
            multibyte = true;
            break;
        }
        if (n <= 0) return {};
        multibyte = multibyte || n > 1;
        i += static_cast<std::size_t>(n);
    }
    return multibyte ? con::TextKind{con::TextEncoding::utf8, 0} : con::TextKind{};
}

// The code page 437 characters of one line of a UTF-8 file.
FUZZ_UNTRACED inline std::string decode_line(std::string_view bytes) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size();) {
        char32_t c;
        const int n = utf8_character(bytes, i, &c);
        if (n <= 0) {
            out += bytes[i++];
        } else if (bytes[i] == '\t') {
            out.append(con::kTabWidth - out.size() % con::kTabWidth, ' ');
            ++i;
        } else {
            out += n == 1 ? bytes[i] : static_cast<char>(con::cp437_for_text(c));
            i += static_cast<std::size_t>(n);
        }
    }
    return out;
}

class TextModel {
public:
    explicit TextModel(std::string_view bytes) : bytes_(bytes), kind_(text_kind(bytes)), pos_(kind_.bom) {}
    const con::TextKind& kind() const { return kind_; }

    FUZZ_UNTRACED int read_byte() { return pos_ < bytes_.size() ? static_cast<unsigned char>(bytes_[pos_++]) : -1; }
    FUZZ_UNTRACED int peek_byte() const { return pos_ < bytes_.size() ? static_cast<unsigned char>(bytes_[pos_]) : -1; }
    FUZZ_UNTRACED bool at_end() const {
        int c = peek_byte();
        return c < 0 || c == 26;
    }
    // Rows of a UTF-8 file: see read_row.
    void set_row_width(std::size_t w) { row_width_ = std::min(w, con::kMaxRowWidth); }

    // The next line, of which the first `max` characters are kept.
    FUZZ_UNTRACED std::string read_line(std::size_t max) {
        if (row_width_ > 0 && kind_.encoding == con::TextEncoding::utf8) return read_row(max);
        std::string line = read_line_bytes();
        if (kind_.encoding == con::TextEncoding::utf8) line = decode_line(line);
        return line.substr(0, max);
    }
    // The next line's bytes, undecoded.
    FUZZ_UNTRACED std::string read_line_bytes() {
        std::string line;
        for (;;) {
            int c = peek_byte();
            if (c < 0 || c == 26) break;   // a 26 is never read past
            ++pos_;
            if (c == 10) break;
            if (c == 13) {
                if (peek_byte() == 10) ++pos_;
                break;
            }
            line += static_cast<char>(c);
        }
        return line;
    }
    // The next row of the line: its characters, each its bytes and its
    // columns (a tab to the next multiple of 8, within the row), up to the
    // first that begins past the row's width; broken after the row's last
    // blank, and the blanks there, however many, taken with it.
    FUZZ_UNTRACED std::string read_row(std::size_t max) {
        if (pos_ >= bytes_.size()) return {};   // past the end, where a seek may go
        std::size_t end = pos_;
        while (end < bytes_.size() && bytes_[end] != '\r' && bytes_[end] != '\n' && bytes_[end] != '\x1a') ++end;
        const std::string_view line = std::string_view(bytes_).substr(pos_, end - pos_);
        std::size_t column = 0, row_end = line.size();
        std::size_t after_blank = std::string_view::npos;
        bool line_ends = true;
        for (std::size_t i = 0; i < line.size();) {
            char32_t c;
            const int n = utf8_character(line, i, &c);
            const std::size_t next = i + (n > 0 ? static_cast<std::size_t>(n) : 1);
            const bool blank = line[i] == ' ' || line[i] == '\t';
            if (column >= row_width_) {
                if (blank) {
                    after_blank = next;
                    i = next;
                    continue;
                }
                row_end = after_blank != std::string_view::npos ? after_blank : i;
                line_ends = false;
                break;
            }
            column = line[i] == '\t' ? std::min((column / con::kTabWidth + 1) * con::kTabWidth, row_width_) : column + 1;
            if (blank) after_blank = next;
            i = next;
        }
        pos_ += row_end;
        if (line_ends && pos_ < bytes_.size() && bytes_[pos_] != '\x1a') {
            if (bytes_[pos_++] == '\r' && peek_byte() == '\n') ++pos_;
        }
        return decode_line(line.substr(0, row_end)).substr(0, max);
    }

    std::uint64_t tell() const { return pos_; }
    // The byte-order mark is never read.
    void seek(std::uint64_t offset) { pos_ = offset < kind_.bom ? kind_.bom : offset; }
    void rewind() { seek(0); }

private:
    std::string bytes_;
    con::TextKind kind_;
    std::uint64_t pos_ = 0;
    std::size_t row_width_ = 0;
};

}  // namespace fuzz
