#pragma once
// The services the viewer's key loop calls besides the search: printing the
// chapter, autoscroll at nine speeds, and the help screen.
#include <cstdint>

namespace vermo {

extern std::int16_t AMOUNT;   // autoscroll's wait slice in ms; a line takes ten

void PRINTIT();     // asks, then sends the whole chapter to the printer
void AUTOMATIC();   // autoscroll while U is a digit 1-9, each digit a speed
void AUTO2();       // one speed's autoscroll, until a key (read into U)
void HELP();        // the help screen, until a key
void PLAINBOX();    // the help screen's frame, the whole screen in blue

}  // namespace vermo
