#pragma once
// The TextScreen's cells as the Windows console's (CHAR_INFO: one UTF-16
// code unit and the attribute word).  A plain cell is its code page 437
// glyph; a cell with a character beyond the code page is that character
// when it is in the BMP (one code unit: the marks a cell keeps beside its
// letter have no place in a console cell and are left out), else the
// cell's PC byte.  A wide character takes two cells; how they are written
// is the console's:
//   - Windows' console takes the character in both, the first flagged as
//     the leading cell and the second as the trailing one;
//   - wine's console in a terminal writes each cell's character as it
//     stands, so the second cell holds a zero-width space there, which
//     leaves the terminal's columns as they are.
// Pure, so that it is tested on every host.
#include <cstdint>

#include "console/screen/text_screen.h"

namespace con::windows {

enum class WideCells { Flagged, ZeroWidthTrail };

// The attribute word's flags for the halves of a wide character.
inline constexpr std::uint16_t kLeadingCell = 0x0100, kTrailingCell = 0x0200;

struct ConsoleCell {
    char16_t ch = u' ';
    std::uint16_t attributes = 0x07;
    bool operator==(const ConsoleCell&) const = default;
};

// Cell `index` (0-1999) of `s`; `blink_shown`: blinking cells show their
// character now (else a blank).
ConsoleCell console_cell(const TextScreen& s, int index, bool blink_shown, WideCells form);

// The character a console cell shows for cell `index`, 0 for the trail of
// a wide character (the lead shows it all): the last screen written out as
// text when a program ends.
char16_t console_char(const TextScreen& s, int index);

}  // namespace con::windows
