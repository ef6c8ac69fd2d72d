#include "reader/printing.h"

namespace vermo {

// Not available yet: these keys only click and redraw the page.
void PRINTIT() {}
void AUTOMATIC() {}
void HELP() {}

}  // namespace vermo
