#pragma once
// The services the viewer's key loop calls besides the search: printing the
// chapter, autoscroll at nine speeds, and the help screen.
#include <cstdint>

namespace vermo {

extern std::int16_t AMOUNT;   // autoscroll's wait slice in ms; a line takes ten

void PRINTIT();
void AUTOMATIC();
void AUTO2();
void HELP();
void PLAINBOX();

}  // namespace vermo
