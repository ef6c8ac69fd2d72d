#pragma once
// What a cell becomes on the terminal: the glyph of each CP437 code in a
// locale chosen for it, and the PC's colour numbers in the terminal's order.
#include <array>
#include <string>

namespace con {

// PC colour numbers in the terminal's order (the PC has blue at 1, the
// terminal red).
extern const std::array<short, 8> kAnsi;
// A PC colour 0-15 as the terminal's colour 0-15.
short ansi16(int pc);

// The colours are sent as they are, but a terminal is judged by the colour
// pairs it declares: 16 foregrounds on 8 backgrounds (pair 0 being the
// terminal's own), and 16 more for a bright border.
constexpr int kBorderPairs = 128;

// The glyph of each CP437 code as the terminal gets it (make_glyphs).
extern std::array<wchar_t, 256> g_glyph;
void make_glyphs();

// The screen is drawn in Unicode; a terminal set to a non-UTF-8 locale is
// given a UTF-8 character type all the same (the box characters are the
// point of these programs), numbers always in the C form.
void choose_locale();

// Characters beyond code page 437 are drawn as themselves where the locale
// the user set (before choose_locale) is UTF-8 and the terminal is not one
// that cannot draw them (the vt52 to vt5xx family, ansi, dumb); elsewhere
// each cell's PC byte is drawn, the code page 437 look.
bool terminal_draws_text(const char* term);
// The terminal's locale draws this text (one character and its marks) in
// one cell, or two for a wide one, as the screen lays it out.
bool cell_fits(const std::string& utf8, bool wide);

}  // namespace con
