#pragma once
// The browser's key events as the PC's keys, by the terminal's rules: the
// printable characters as themselves (others as their code page 437 byte
// where one exists, else whole: typed_key), Enter, Esc, Backspace, the Ctrl letters (Ctrl-I is
// Tab's code), F1-F10, the arrows, Home, End, PgUp, PgDn, Ins and Del.
// F11, F12, Alt and Meta combinations, Ctrl with Shift, and Tab and
// Shift-Tab, which move the focus between the screen and its text, are no
// keys of the programs: the page leaves them to the browser.  Pure, so that the tests check it by tables.
#include <string_view>
#include <vector>

#include "console/keys/keycode.h"

namespace con::web {

// KeyboardEvent's modifier flags as the page passes them.
enum KeyModifier : unsigned { kCtrl = 1, kAlt = 2, kMeta = 4, kShift = 8 };

// A keydown's `key` (UTF-8) with its modifiers; empty when it is no PC key.
KeyCode browser_key(std::string_view key, unsigned modifiers);

// Pasted text as keys: its line ends as Enter, tabs as Tab, characters in
// any script as typed_key gives them (control characters left out), at
// most `limit` keys.
std::vector<KeyCode> pasted_keys(std::string_view utf8, std::size_t limit);

}  // namespace con::web
