#pragma once
// The reader's frame: start-up, the chapter menu and the orderly end.
#include "reader/state.h"

void vermo_main();

namespace vermo {

// The exit status when BOOK.CFG cannot be opened: a failure, as a command
// that cannot find its input reports it (the PC program ended with 0).
inline constexpr int kNoBookStatus = 1;

void MAINMENU();   // the menu screen: title, instructions, menu; opens the chapter chosen
// The orderly end, with exit code 0 except where a failure ends the reader.
[[noreturn]] void EXITPROC(int code = 0);

// Column of the menu box's left frame: centred in the right half of the
// screen while it fits there, else as far right as the screen allows.
int menu_left();

}  // namespace vermo
