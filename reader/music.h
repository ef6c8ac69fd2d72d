#pragma once
// The reader's sound effects.  Each one drives the speaker directly and does
// nothing while MUSICON (state.h) is false.
#include "reader/state.h"

namespace vermo {

void PINK();        // key click
void TWINKLE();     // three rising beeps: a chapter opened, a match found
void SOUNDUP();     // rising sweep
void SOUNDDOWN();   // falling sweep

}  // namespace vermo
