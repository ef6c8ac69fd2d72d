#pragma once
// Searching a chapter: the question box, then a scan from the chapter's
// first line, the buffer moving on as it goes, each match shown in its
// context until the user stops there or the chapter ends.
#include <cstdint>

#include "reader/bounded.h"

namespace vermo {

extern Bounded<70> SEARCHSTR;          // the search text, up-cased once typed
extern bool FOUND;                     // SUBSEARCH's result
extern int HOLD;                       // column where the first character matched
extern int D;                          // place in SEARCHSTR being compared
extern std::uint8_t CAPITALELEMENT;    // the line's character being compared, up-cased
extern int START;                      // first line of the context above a match
extern int STOP;                       // lines written below a match before the last

void SEARCH();          // asks for the text, then looks for it from the chapter's start
void CHECKFORMATCH();   // the scan: each line from the first, each match shown
void SUBSEARCH();       // FOUND: SEARCHSTR stands in line DC from column HOLD

}  // namespace vermo
