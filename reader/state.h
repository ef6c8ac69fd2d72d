#pragma once
// The reader's program-level state, one section a concern: the colours, the
// key code every key loop shares, the book and its menu, the file open, the
// viewer's buffer and its counters, and the sound switch.  The routines
// that work on them are declared in the headers named in each section.
#include <cstdint>
#include <string>

#include "console/files.h"
#include "reader/bounded.h"

namespace vermo {

// ---- the colours (menumake.h draws with them) -------------------------------
// Colour numbers 0-15 (backgrounds show their low three bits); the viewer's
// F3-F10 and arrow keys change them, wrapping at either end.
extern std::int16_t MAINTEXT;   // text of the menu screen and the reading area
extern std::int16_t MAINBACK;   // background of the menu screen and the reading area
extern std::int16_t WINTEXT;    // text of the boxes and the status line
extern std::int16_t WINBACK;    // background of the boxes and the status line
extern std::int16_t BORDER;     // the boxes' frames

// ---- the key code -----------------------------------------------------------
extern std::uint8_t U;          // the key just read, as every key loop tests it
inline constexpr std::uint8_t kNoKey = '~';   // U when there is no key to act on

// ---- the book and its menu (config.h reads it, menumake.h shows it) ---------
inline constexpr int kMaxChapters = 20;   // chapter lines BOOK.CFG holds
inline constexpr int kMaxEntries = 40;    // room in MENUSTR
// A menu entry holds up to 70 characters, so that the longest chapter
// titles still fit framed and padded.
using MenuEntry = Bounded<70>;

extern Bounded<34> TITLESTR[6];        // title lines 1-5, padded alike
extern std::uint8_t TITLELENGTH;       // their common length, 4-34
extern bool CENTER;                    // menu entries centred ("center" in BOOK.CFG)
extern MenuEntry MENUSTR[kMaxEntries + 1];   // the menu's entries, 1-based, QUIT last
// The UTF-8 text of a title line and of a menu entry's title, unpadded,
// where the screen shows every script and the code page lacks some of its
// characters (empty otherwise); TITLESTR and MENUSTR then hold its cells'
// code page 437 bytes, one a column (reader/titles.h).
extern std::string TITLETEXT[6];
extern std::string MENUTEXT[kMaxEntries + 1];
extern int TOTAL;                      // menu entries in use
extern std::uint8_t MAXLENGTH;         // longest chapter title, at least 4
extern std::int16_t MC;                // the selected entry, 1-based
extern std::uint8_t PLACE;             // row of the menu box's top frame
// Chapter k's file in slot k, as shown: up to 12 characters from a code page
// 437 BOOK.CFG, as on the PC, up to the host's limit from a UTF-8 one.
inline constexpr std::size_t kPCName = 12;
inline constexpr std::size_t kLongName = 255;
extern Bounded<kLongName> FILENAME[kMaxChapters + 1];
// The same names as BOOK.CFG holds them (a UTF-8 one's own bytes), by which
// the files are looked up.
extern std::string FILEBYTES[kMaxChapters + 1];
// A code page 437 BOOK.CFG's name line longer than the PC's 12 characters,
// whole (up to 255 bytes), tried where no file has the PC's 12; else empty.
extern std::string FILELONG[kMaxChapters + 1];

// ---- the file open (config.h) -----------------------------------------------
extern std::int16_t CC;                // the FILENAME slot CHECKFILE opens
extern con::InFile INFILE;             // BOOK.CFG, then each chapter
extern Bounded<70> TEMPSTR;            // the line just read from INFILE

// ---- the viewer's buffer and its counters (viewer.h) ------------------------
// Up to 400 lines of the chapter are held; the buffer slides over it in
// steps of 300, and the page shows the 24 lines that end at DC.
inline constexpr int kBufferLines = 400;
inline constexpr int kMoveLines = 300;    // lines a buffer move goes on or back
inline constexpr int kNoEnd = 30000;      // LIMIT while the chapter's end is not in

extern Bounded<80> THING[kBufferLines + 1];   // the buffer, 1-based
// How each buffer line goes on: in a chapter of today the rows of a long
// line follow one another, and the blanks at a break that the row does not
// hold are counted, so that the search reads the line whole.
struct RowBreak {
    bool goes_on = false;      // the next row is the rest of this one's line
    std::uint8_t blanks = 0;   // blanks between them, held by neither (at most 255)
};
extern RowBreak THINGBREAK[kBufferLines + 1];
// Where the screen shows Unicode cells (con::text_cells_shown), a buffer
// line that holds a byte from 128 up keeps its text as the book has it
// (UTF-8), which the page draws and the search reads; empty for every
// other line, whose THING entry is its text.
extern std::string THINGTEXT[kBufferLines + 1];
extern int DC;                  // buffer index of the page's bottom line
extern int LIMIT;               // buffer index of the chapter's last line, or kNoEnd
extern std::int64_t FILECOUNT;  // buffer index 1 holds file line FILECOUNT - 399
extern bool MORE;               // lines may follow buffer index 400
extern bool LESS;               // file lines lie before buffer index 1
extern int REDUCE;              // lines the last backward move went back
extern bool FIRSTTIME;          // the chapter's first page is still to be drawn

// ---- the sound switch (music.h) ---------------------------------------------
extern bool MUSICON;            // the sound effects play; T turns them off and on

}  // namespace vermo
