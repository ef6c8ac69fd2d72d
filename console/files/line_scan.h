#pragma once
// The line scan of the reader's files, pure: over bytes in memory, the line
// ends (a CR, an LF not right after a CR) and the file's end (byte 26) are
// looked for 64 bytes at a time, since chapters run to many millions of
// lines.  in_file.cpp reads the file; this only looks at what it holds.
#include <cstddef>
#include <cstdint>

namespace con::line_scan {

inline constexpr unsigned char kCR = 13, kLF = 10, kEndOfFile = 26, kTab = 9;

inline bool ends_text(unsigned char c) { return c == kCR || c == kLF || c == kEndOfFile; }

// The first byte in [p, end) that ends a line or the file, else end.
const unsigned char* find_text_end(const unsigned char* p, const unsigned char* end);

// Where a pass over line ends stands, from one call to the next.
struct State {
    std::uint64_t count = 0;   // line ends passed
    bool after_cr = false;     // the byte before the next is a CR: an LF there belongs to it
    int last = -1;             // the last byte passed, -1 for none
};

// Passes over the line ends in [p, end), a whole block of 64 bytes at a
// time, while no byte 26 is among them.  Stops in the block that holds the
// want-th end: *bit is then its place in the block at the pointer returned,
// else -1, and the pointer is where whole blocks ran out (or a 26 stands).
const unsigned char* pass_line_ends(const unsigned char* p, const unsigned char* end, std::uint64_t want,
                                    State* st, int* bit);

// Lines that are one row of `width` columns whatever their characters: of
// at most `width` bytes, no tab among them.  From p (a row's first byte,
// taken as a line's) on, whole blocks of 64 bytes at a time, passes over
// such lines, up to `want`; stops before a line that may be longer, a
// block with a tab or a byte 26, or fewer than 64 bytes.  last_end is the
// byte that ends the last line passed (nullptr for none); long_next tells
// that the scan stopped at a line of more than `width` bytes, which a scan
// from its start would stop at again, having passed none.
struct ShortLines {
    std::uint64_t lines = 0;
    const unsigned char* last_end = nullptr;
    bool long_next = false;
};
ShortLines pass_short_lines(const unsigned char* p, const unsigned char* end, std::size_t width, std::uint64_t want);

}  // namespace con::line_scan
