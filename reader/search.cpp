#include "reader/search.h"

namespace vermo {

// Not available yet: the key only clicks and redraws the page.
void SEARCH() {}

}  // namespace vermo
