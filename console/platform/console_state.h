#pragma once
// The console's state for the platforms: the one screen and key buffer of
// the running program.
#include <string>

#include "console/keys/key_buffer.h"
#include "console/screen/text_screen.h"

namespace con {

TextScreen& screen();
KeyBuffer& keys();
// The line set by set_parting_line, empty when none (CP437 bytes).
const std::string& parting_line();
// A fresh screen and an empty key buffer, for the start of a program.
void reset_console_state();

}  // namespace con
