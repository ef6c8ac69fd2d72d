#pragma once
// The Windows console's key events as the PC's keys: the virtual-key codes
// of the PC's named keys (F1-F10, the arrows, Home, End, PgUp, PgDn, Ins,
// Del, Enter, Esc, Backspace, Tab), the Ctrl letters, and typed characters
// (with AltGr, after a dead key, or by Alt and the keypad's digits) as
// their code page 437 byte where there is one.  Alt combinations, F11, F12
// and Shift-Tab are no keys of the programs.  Pure: the event's fields go
// in, so that it is tested on every host.
#include <cstdint>

#include "console/keys/keycode.h"

namespace con::windows {

// KEY_EVENT_RECORD's fields as the console gives them.
struct ConsoleKeyEvent {
    bool down = true;
    std::uint16_t virtual_key = 0;
    char16_t ch = 0;              // uChar.UnicodeChar
    std::uint32_t modifiers = 0;  // dwControlKeyState
};

// dwControlKeyState's flags.
enum : std::uint32_t {
    kRightAlt = 0x0001, kLeftAlt = 0x0002, kRightCtrl = 0x0004, kLeftCtrl = 0x0008, kShiftKey = 0x0010,
};

// The PC's key for one event, or an empty KeyCode.
KeyCode console_key(const ConsoleKeyEvent& e);

}  // namespace con::windows
