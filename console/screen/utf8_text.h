#pragma once
// Text files of today: UTF-8, read as code page 437 one character for one
// character, so that every rule that counts characters (the 80 columns of a
// row, the menu's widths, the 70 printed) counts them as it does in the PC's
// files.
//   - A file is UTF-8 when it begins with a byte-order mark, or when its
//     first block, up to a byte 26, is valid UTF-8 and holds at least one
//     multi-byte sequence.  Any other file is code page 437, read byte for
//     byte.
//   - In a UTF-8 file a character becomes its code page 437 glyph, a
//     typographic mark the code page lacks its nearest stand-in, a Latin
//     letter with marks it lacks its letter (console/screen/latin_letters.h),
//     anything else kNoGlyph.  A byte that begins no valid sequence stays the code
//     page 437 byte it is: nothing is dropped.
#include <cstddef>
#include <cstdint>

namespace con {

enum class TextEncoding { cp437, utf8 };

struct TextKind {
    TextEncoding encoding = TextEncoding::cp437;
    std::size_t bom = 0;   // bytes of the byte-order mark before the text
};

// The kind of a file whose first `n` bytes are `block`; `more_follows`: the
// file goes on after them, so a sequence cut by the block's end counts as whole.
TextKind detect_text_kind(const unsigned char* block, std::size_t n, bool more_follows);

// How many of the n bytes at p the first `chars` characters take, each
// valid sequence one character and every other byte one (a sequence that
// the end cuts short is bytes of its own).
std::size_t utf8_prefix_bytes(const unsigned char* p, std::size_t n, std::size_t chars);

// The code page 437 character shown for a character of a UTF-8 file.
std::uint8_t cp437_for_text(char32_t ch);
inline constexpr std::uint8_t kNoGlyph = 254;   // ■, for a character with no glyph or stand-in
inline constexpr std::uint8_t kEllipsis = '.';  // the one character for "…"

// A tab moves on to the next multiple of kTabWidth columns, as blanks.
inline constexpr std::size_t kTabWidth = 8;

// Decodes the UTF-8 bytes of a line from p into at most `room` code page
// 437 characters at out, out[0] being column `column` of its row.  Stops at
// the line's end (a CR, LF or 26 byte, which it leaves), when `room` are
// stored, or at `end`; with `more_follows`, a character cut short by `end`
// is left for the next call, which gets its bytes again with the ones after
// them.
struct Decoded {
    std::size_t used;     // bytes consumed
    std::size_t stored;   // characters stored
};
Decoded decode_utf8_line(const unsigned char* p, const unsigned char* end, char* out, std::size_t room,
                         bool more_follows, std::size_t column);

// Rows: a line of more than `width` columns is wrapped after the last blank
// (space or tab) that begins within them, or after `width` characters when
// none does; the blanks at the break, however many, end the row, so the
// next one begins with what follows them.  A row is worked out from its
// own first byte, so a row read again from a kept offset is the same row.
struct Row {
    std::size_t used;   // bytes of the row, its line end not among them
    bool line_ends;     // the line ends after it (or the bytes do)
};
// The bytes from p to `end` hold the row's line end, or kRowLookahead
// bytes, or all the file has.  Where `end` cuts the blanks at a break, the
// row ends there with line_ends false, and the rest of them are the
// caller's to pass over.
inline constexpr std::size_t kMaxRowWidth = 80;
inline constexpr std::size_t kRowLookahead = (kMaxRowWidth + 1) * 4 + kMaxRowWidth;
Row utf8_row(const unsigned char* p, const unsigned char* end, std::size_t width);

// Rows by display width, where the screen shows Unicode cells
// (console/screen/unicode_text.h): the same rules, with each character
// taking its columns (a wide one two, a mark or zero-width character none,
// so a mark stays on its base's row; a wide character that would cross the
// row's end begins the next row), and a row may break before or after a
// wide character as well as after a blank, since Chinese and Japanese are
// written without blanks.
Row utf8_cell_row(const unsigned char* p, const unsigned char* end, std::size_t width);
// The n bytes at p are characters of one column each (ASCII, and in the
// Basic Multilingual Plane those neither wide nor marks nor of no width),
// and the character after them, when
// `next` is within `end`, is too or ends the line: a row of them by
// characters is the row by display width.  *high: a byte from 128 up is
// among the n.
bool one_column_row(const unsigned char* p, std::size_t n, const unsigned char* end, bool* high);

}  // namespace con
