#pragma once
// Printing a chapter, autoscroll and the help screen.
namespace vermo {
void PRINTIT();
void AUTOMATIC();
void HELP();
}
