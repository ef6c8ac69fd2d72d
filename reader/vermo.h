#pragma once
// The reader's frame: start-up, the chapter menu and the orderly end.
#include <cstdint>

void vermo_main();

namespace vermo {

extern std::uint8_t PLACE;   // row of the menu box's top frame

void MAINMENU();
[[noreturn]] void EXITPROC();

// Column of the menu box's left frame: centred in the right half of the
// screen while it fits there, else as far right as the screen allows.
int menu_left();

}  // namespace vermo
