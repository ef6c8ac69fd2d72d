#pragma once
// The Windows console's key events as the PC's keys: the virtual-key codes
// of the PC's named keys (F1-F10, the arrows, Home, End, PgUp, PgDn, Ins,
// Del, Enter, Esc, Backspace, Tab), the Ctrl letters, and typed characters
// (with AltGr, after a dead key, by Alt and the keypad's digits, or from
// an input method) as their code page 437 byte where there is one, any
// other character whole (typed_key).  Alt combinations, F11, F12 and
// Shift-Tab are no keys of the programs.  Pure: the event's fields go in,
// so that it is tested on every host.
#include <cstdint>

#include "console/keys/keycode.h"

namespace con::windows {

// KEY_EVENT_RECORD's fields as the console gives them.
struct ConsoleKeyEvent {
    bool down = true;
    std::uint16_t virtual_key = 0;
    char32_t ch = 0;              // uChar.UnicodeChar, or a character its halves made (SurrogateJoin)
    std::uint32_t modifiers = 0;  // dwControlKeyState
};

// dwControlKeyState's flags.
enum : std::uint32_t {
    kRightAlt = 0x0001, kLeftAlt = 0x0002, kRightCtrl = 0x0004, kLeftCtrl = 0x0008, kShiftKey = 0x0010,
};

// The PC's key for one event, or an empty KeyCode.
KeyCode console_key(const ConsoleKeyEvent& e);

// A character beyond the BMP comes as two key presses, a surrogate each:
// join() gives the pressed unit as it is, a low surrogate after a high one
// as the character they make, and 0 for a high one (kept for the next) or
// a half without its other.
class SurrogateJoin {
public:
    char32_t join(char16_t unit);

private:
    char16_t high_ = 0;
};

}  // namespace con::windows
