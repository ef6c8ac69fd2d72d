#pragma once
// terminfo (ncurses' term.h) for the terminal's description, with our own
// names kept: include it after every other header, since term.h's
// capability macros (lines, columns, ...) would rename ours.
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>

// curses.h defines some stdscr routines as macros; these names are ours.
#undef border
#undef clear
#undef erase
#undef refresh
#undef move
