#pragma once
// The reader's screen toolkit: framed boxes with a shadow, centred text and
// the moving-bar menu, in the colours of state.h.
#include <cstdint>
#include <string_view>

#include "reader/state.h"

namespace vermo {

// Letters a-z to upper case; every other byte as it is.
inline std::uint8_t upcase(std::uint8_t c) {
    return c >= 'a' && c <= 'z' ? static_cast<std::uint8_t>(c - 32) : c;
}

// con::set_window, remembering the window so that CENTERTEXT knows its width.
void set_window(int left, int top, int right, int bottom);
int window_width();

// move_cursor, then the text with no line break: how the reader places text.
void write_at(int row, int col, std::string_view text);
// A double-line frame with its corners at (top, left) and (bottom, right),
// in the colours set: the top line, the sides row by row, the bottom line.
void draw_frame(int top, int left, int bottom, int right);

// The whole screen as the window, in the main colours.
void WHOLEWINDOW();
// A framed box with its top corner at column x, row y, width + 2 columns by
// height rows inside, a shadow on its left and below; leaves the window on
// its inside, in the box colours.
void WHOLEBOX(int x, int y, int width, int height);
// The window of a WHOLEBOX's text: its inside less a column on either side.
void TEXTWINDOW(int x, int y, int width, int height);
// Text centred on a row of the window, padded to one less than its width.
void CENTERTEXT(int row, std::string_view text);
void REVERSE();   // the box colours swapped: the menu's bar
void FIX();       // the box colours as they are, after REVERSE
// The moving-bar menu of `count` entries in a WHOLEBOX: the arrows move MC,
// Enter chooses it, Esc chooses the last entry.  A menu of `pages` ends on
// PgUp or Left too, with PAGETURN -1, and on PgDn or Right, with PAGETURN
// +1; else PAGETURN is 0.
void MENU(int x, int y, int width, int count, bool pages = false);
extern int PAGETURN;
void DRAWMENU(int count);   // the entries, the bar on entry MC

}  // namespace vermo
