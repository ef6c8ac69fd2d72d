#pragma once
// The book the reader was handed, made ready for the menu.  A folder with
// BOOK.CFG is read by GETCFG as the PC read it, and its chapters opened by
// CHECKFILE.  Every other kind (a text file, a folder of text files, an
// EPUB, standard input's text) is read into the book model (reader/books):
// its title lines go to TITLESTR and its chapter titles to the menu, as
// GETCFG puts a BOOK.CFG's, and a chapter is opened as INFILE from the
// model, through the same line reader and the same start_chapter().
//
// The PC's menu holds twenty chapters.  A book of more shows them in pages
// of twenty in the same menu: PgDn (or Right) turns to the next page, PgUp
// (or Left) to the one before, and a box on the menu's screen says which
// page it is and names those keys.
#include <cstddef>
#include <string>

#include "reader/state.h"

namespace vermo {

inline constexpr int kPageChapters = kMaxChapters;   // chapters a menu page holds

// Reads the book: GETCFG for a BOOK.CFG folder, else the model.  A book that
// cannot be read ends the reader with its reason as the parting line and
// exit status kNoBookStatus.
void OPENBOOK();
// The book is one of the model's (no BOOK.CFG).
bool model_book();
// Its chapters, and the menu's pages of them.
std::size_t model_chapters();
int page_count();
int current_page();   // 0-based
// Puts page `page` (clamped) in MENUSTR with QUIT after it, framed and
// padded as ADDCFG does; MC stays on its row where the page has one.
void SHOWPAGE(int page);
// The box that tells the page and its keys, on the menu's screen; nothing
// for a book of one page.
void PAGEBOX();
// Chapter MC of the page shown opened as INFILE and viewed, or the PC's
// message that it cannot be read.
void OPENCHAPTER();

}  // namespace vermo
