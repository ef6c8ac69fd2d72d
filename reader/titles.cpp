#include "reader/titles.h"

#include <vector>

#include "console/console.h"
#include "console/screen/unicode_text.h"
#include "reader/menumake.h"

namespace vermo {

namespace {

// The cells' code page 437 bytes, a column each, as the screen's cells
// hold them (a wide character's right half a blank); whether the text is a
// right-to-left paragraph does not move it: the title keeps its place.
std::string cell_bytes(const std::vector<con::TextCell>& cells) {
    std::string bytes;
    for (const con::TextCell& c : cells) {
        bytes += static_cast<char>(c.fallback);
        if (c.width == 2) bytes += ' ';
    }
    return bytes;
}

// The text with each tab as blanks up to the next multiple of 8 columns,
// as the code page 437 reading gives it.
std::string without_tabs(std::string_view utf8) {
    if (utf8.find('\t') == std::string_view::npos) return std::string(utf8);
    std::string out;
    std::vector<con::TextCell> cells;
    std::size_t column = 0;
    for (;;) {
        const std::size_t tab = utf8.find('\t');
        const std::string_view part = utf8.substr(0, tab);
        out += part;
        con::row_cells(part, cells);
        for (const con::TextCell& c : cells) column += c.width;
        if (tab == std::string_view::npos) return out;
        const std::size_t next = (column / 8 + 1) * 8;
        out.append(next - column, ' ');
        column = next;
        utf8.remove_prefix(tab + 1);
    }
}

}  // namespace

ShownTitle shown_title(std::string_view utf8, std::size_t columns) {
    ShownTitle t;
    t.text = con::fit_columns(without_tabs(utf8), columns);
    std::vector<con::TextCell> cells;
    con::row_cells(t.text, cells);
    t.bytes = cell_bytes(cells);
    // A title the code page holds whole is its bytes alone (each time the
    // menu is drawn).
    bool own = true;
    for (const con::TextCell& c : cells) own = own && c.own_glyph;
    if (own) t.text.clear();
    return t;
}

void write_titled(int row, int col, std::string_view bytes, std::string_view utf8) {
    if (utf8.empty() || !con::text_cells_shown()) {
        write_at(row, col, bytes);
        return;
    }
    std::vector<con::TextCell> cells;
    con::row_cells(utf8, cells);
    const std::string own = cell_bytes(cells);
    const std::size_t at = bytes.find(own);
    if (own.empty() || at == std::string_view::npos) {
        write_at(row, col, bytes);
        return;
    }
    write_at(row, col, bytes.substr(0, at));
    std::string run;   // code page 437 bytes not yet written
    for (const con::TextCell& c : cells) {
        if (c.own_glyph) {
            run += static_cast<char>(c.fallback);
            continue;
        }
        con::write_text(run, false);
        run.clear();
        con::write_char(c.text, c.fallback, c.width == 2);
    }
    con::write_text(run, false);
    con::write_text(bytes.substr(at + own.size()), false);
}

}  // namespace vermo
