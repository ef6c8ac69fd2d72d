#pragma once
// The reader's sound effects.  Each one drives the speaker directly and does
// nothing while MUSICON is false.

namespace vermo {

extern bool MUSICON;   // the sound switch

void PINK();        // key click
void TWINKLE();
void SOUNDUP();     // rising sweep
void SOUNDDOWN();   // falling sweep

}  // namespace vermo
