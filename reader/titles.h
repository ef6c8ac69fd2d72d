#pragma once
// A UTF-8 book's titles in their own characters, where the screen shows
// every script (con::text_cells_shown()): the title box's lines and the
// menu's entries.  The reader lays them out by their code page 437 bytes
// (TITLESTR, MENUSTR: padding, centring, the box's width, the bar), one
// byte a column; write_titled then puts each character the code page
// lacks in the cells of its bytes.
#include <string>
#include <string_view>

#include "console/screen/unicode_text.h"

namespace vermo {

// A title as the menu lays it out: `text` its characters (normalised, cut
// to `columns` columns; empty where the code page has them all), `bytes` one code page 437 byte a column of their
// cells in display order (each cell's PC byte, a wide character's
// right half a blank, as the screen's cells hold them).
struct ShownTitle {
    std::string bytes;
    std::string text;
};
ShownTitle shown_title(std::string_view utf8, std::size_t columns);

// Where the screen shows every script, a title read from UTF-8 (`utf8`,
// empty for a code page 437 one) as its ShownTitle: `bytes` then holds the
// cells' bytes, `text` its characters.  Elsewhere both stay as they are.
template <class Bytes>
void show_own_characters(Bytes& bytes, std::string& text, std::string_view utf8, std::size_t columns) {
    if (utf8.empty() || !con::text_cells_shown()) return;
    ShownTitle t = shown_title(utf8, columns);
    if (t.bytes.empty()) return;   // nothing but zero-width characters
    bytes = std::string_view(t.bytes);
    text = std::move(t.text);
}

// write_at of `bytes` (a padded title line or menu entry), whose characters
// are those of `utf8` (a ShownTitle's text) where the screen shows them:
// each one the code page lacks goes by write_char, in its cells.
void write_titled(int row, int col, std::string_view bytes, std::string_view utf8);

}  // namespace vermo
