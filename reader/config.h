#pragma once
// The book: BOOK.CFG read into the reader's state, the menu entries made from
// it, and CHECKFILE, the one way a file of the book is opened.
#include <cstdint>

#include "console/files.h"
#include "reader/bounded.h"

namespace vermo {

inline constexpr int kMaxChapters = 20;

extern Bounded<34> TITLESTR[6];            // title lines 1-5, padded alike
extern std::uint8_t TITLELENGTH;           // their common length, 4-34
extern bool CENTER;                        // menu entries centred
extern int TOTAL;                          // menu entries in use
extern std::uint8_t MAXLENGTH;             // longest chapter title, at least 4
extern Bounded<12> FILENAME[kMaxChapters + 1];   // chapter k's file in slot k
extern std::int16_t CC;                    // the slot CHECKFILE opens
extern Bounded<70> TEMPSTR;                // the line just read
extern con::InFile INFILE;                 // BOOK.CFG, then each chapter

// Reads the next line of INFILE into s, keeping its first characters.
template <std::size_t N>
void read_into(Bounded<N>& s) {
    s.set_size(INFILE.read_line(s.buffer(), N));
}

void GETCFG();
void ADDCFG();
void LENGTHEN();
void CHECKFILE();

}  // namespace vermo
