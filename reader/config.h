#pragma once
// The book: BOOK.CFG read into the reader's state (state.h), the menu
// entries made from it, and CHECKFILE, the one way a file of the book is
// opened.
#include <cstddef>

#include "reader/state.h"

namespace vermo {

// Reads the next line of INFILE into s, keeping its first characters.
template <std::size_t N>
void read_into(Bounded<N>& s) {
    s.set_size(INFILE.read_line(s.buffer(), N));
}

void GETCFG();      // reads BOOK.CFG: the title, the switches, the chapters' titles and files
// The title lines padded alike to TITLELENGTH, the longest of them (at least
// MAXLENGTH), centred.
void PADTITLES();
void ADDCFG();      // adds QUIT and frames and pads every menu entry
void LENGTHEN();    // pads entry TOTAL to the menu's width (centred when CENTER)
void CHECKFILE();   // opens FILEBYTES[CC] (a chapter is then shown), or says it cannot

}  // namespace vermo
