#pragma once
// The reader's screen toolkit: the colour variables, the shared key code,
// framed boxes with a shadow, centred text and the moving-bar menu.
#include <cstdint>
#include <string_view>

#include "reader/bounded.h"

namespace vermo {

// Colours, 0-15 in use (backgrounds show their low three bits).
extern std::int16_t MAINTEXT, MAINBACK;   // menu screen and reading area
extern std::int16_t WINTEXT, WINBACK;     // boxes and the status line
extern std::int16_t BORDER;               // box frames

// The key code shared by every key loop; '~' means no key to act on.
extern std::uint8_t U;
inline constexpr std::uint8_t kNoKey = '~';

// The menu entries, 1-based, and the selected one.  An entry holds up to 70
// characters so that the longest chapter titles still fit framed and padded.
inline constexpr int kMaxEntries = 40;
using MenuEntry = Bounded<70>;
extern MenuEntry MENUSTR[kMaxEntries + 1];
extern std::int16_t MC;

// Letters a-z to upper case; every other byte as it is.
inline std::uint8_t upcase(std::uint8_t c) {
    return c >= 'a' && c <= 'z' ? static_cast<std::uint8_t>(c - 32) : c;
}

// con::set_window, remembering the window so that CENTERTEXT knows its width.
void set_window(int left, int top, int right, int bottom);
int window_width();

void WHOLEWINDOW();
void WHOLEBOX(int x, int y, int width, int height);
void TEXTWINDOW(int x, int y, int width, int height);
void CENTERTEXT(int row, std::string_view text);
void REVERSE();
void FIX();
void MENU(int x, int y, int width, int count);
void DRAWMENU(int count);

}  // namespace vermo
