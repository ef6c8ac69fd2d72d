#pragma once
// The chapter viewer: a buffer of up to 400 lines slid over the chapter in
// steps of 300, a 24-row reading area and a status line below it.  The
// buffer and its counters are in state.h.
#include <cstddef>
#include <string_view>

#include "reader/state.h"

namespace vermo {

void FIRSTINFO();      // a chapter just opened: its first buffer, then the viewer until left
// The one way a chapter just opened as INFILE is made ready for the viewer,
// whatever opened it: its kept offsets forgotten, its rows set (a chapter
// of today is read in rows of 80), its first buffer loaded (the first page
// drawn on the way while FIRSTTIME).  FIRSTINFO starts with it; the
// benchmarks open their chapters through it.
void start_chapter();
void GETFIRST();       // fills the buffer from the chapter's first line
void GETMORE();        // moves the buffer 300 lines on, reading the lines it gains
void GETLESS();        // moves the buffer up to 300 lines back
void FIRSTDISPLAY();   // the chapter's first page, drawn while the buffer still fills
void DOSOMETHING();    // draws the page: the 24 lines ending at DC
void DISPLAY();        // the viewer's key loop, until Esc or Q
// Row 25 cleared to WINBACK and the text written there in fg; then the
// reading area's window and colours again.
void status_line(int fg, std::string_view text);
void MENUBAR();        // the status line of keys
void WAIT();           // the status line's blinking loading message
// Reads every waiting key; the last one read stays in U.
void DISCARDKEYS();

// Buffer lines first..last written from the cursor's row down, each but the
// last with its line end.  A chapter of today is read in rows (its long
// lines wrapped), one screen row each; in a PC chapter a line that fills
// the row has a blank row below it, as on the PC.  Nothing scrolls: the
// line that reaches the window's bottom row is the last written, without
// its line end.  Returns the last line written.
int write_lines(int first, int last);
// One line at the cursor, as write_lines writes it.
void write_line(int i, bool line_end);

// One pass of DISPLAY's key loop: a key read and acted on, the page drawn.
// False when the key was "Q", which leaves the loop at once.
bool DISPLAYPASS();

}  // namespace vermo
