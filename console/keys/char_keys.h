#pragma once
// Typed characters as the PC's keys, by the same rules on every host that
// gets characters rather than bytes (the web page, the Windows console).
#include "console/keys/keycode.h"

namespace con {

// A character typed without Ctrl: ASCII as itself, others as their code
// page 437 byte where there is one, a letter the code page lacks as the
// screen shows it; else no key.
KeyCode character_key(char32_t ch);
// Any character typed without Ctrl from U+00A0 up: a code page 437
// character as character_key gives it, any other as a key of its own
// (KeyCode::unicode) whose byte is what the screen shows for it (its base
// letter, else ■), so that a reply in any script gets it whole.
KeyCode typed_key(char32_t ch);
// Ctrl with a letter is 1-26, with [ \ ] the bytes after it, as a terminal
// sends them; Ctrl-J, a line feed there, is Enter as on the terminal.
KeyCode ctrl_key(char32_t ch);

}  // namespace con
