#pragma once
// The console's state for the platforms: the one screen and key buffer of
// the running program.
#include "keyboard.h"
#include "screen.h"

namespace con {

TextScreen& screen();
KeyBuffer& keys();
// A fresh screen and an empty key buffer, for the start of a program.
void reset_console_state();

}  // namespace con
