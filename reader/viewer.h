#pragma once
// The chapter viewer: a buffer of up to 400 lines slid over the chapter in
// steps of 300, a 24-row reading area and a status line below it.
#include <cstdint>

#include "reader/bounded.h"

namespace vermo {

inline constexpr int kBufferLines = 400;
inline constexpr int kMoveLines = 300;    // lines a buffer move goes on or back
inline constexpr int kNoEnd = 30000;      // LIMIT while the chapter's end is not in

extern Bounded<80> THING[kBufferLines + 1];   // the buffer, 1-based
extern int DC;                // buffer index of the page's bottom line
extern int LIMIT;             // buffer index of the chapter's last line, or kNoEnd
extern std::int64_t FILECOUNT;   // buffer index 1 holds file line FILECOUNT - 399
extern bool MORE;             // lines may follow buffer index 400
extern bool LESS;             // file lines lie before buffer index 1
extern int REDUCE;            // lines the last backward move went back
extern bool FIRSTTIME;        // the chapter's first page is still to be drawn

void FIRSTINFO();
void GETFIRST();
void GETMORE();
void GETLESS();
void FIRSTDISPLAY();
void DOSOMETHING();
void DISPLAY();
void MENUBAR();
void WAIT();
// Reads every waiting key; the last one read stays in U.
void DISCARDKEYS();

// One pass of DISPLAY's key loop: a key read and acted on, the page drawn.
// False when the key was "Q", which leaves the loop at once.
bool DISPLAYPASS();

// Offsets kept of the file lines where a buffer can start (1, 301, 601, ...),
// so that a backward move seeks instead of reading from the start.
std::size_t line_index_size();

}  // namespace vermo
