#pragma once
// The TextScreen as drawing operations for the web page's canvas: the
// border around the field, each cell clipped to itself (its background,
// then its glyph as text, or its box lines as strokes and its blocks and
// shades as rectangles, in the colours and cell of box_lines.h), and only
// what changed since the last paint: changed cells, blinking cells at a
// flip of the blink, the cells the cursor left and entered.  A cell that
// holds a character beyond code page 437 draws it as text in the system's
// fonts; a wide one is drawn once over both its cells, which are painted
// together.  The page carries the operations out as they come.  Also the
// rows whose text changed, for the page's text mirror.  Pure, so that the
// tests check it.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "console/screen/box_lines.h"
#include "console/screen/text_screen.h"

namespace con::web {

// One operation: seven numbers, the kind and a colour (0xRRGGBB) first.
enum class PaintKind : int {
    Cell = 0,     // -, x, y, w, h: what follows is clipped to this cell
    Fill = 1,     // colour, x, y, w, h
    Shade = 2,    // colour, x, y, w, h, the share of the colour (0.25, 0.5, 0.75)
    Glyph = 3,    // colour, x of the cell's middle, baseline y, code point
    Line = 4,     // colour, x1, y1, x2, y2 (kBoxStroke wide, square ends)
    Text = 5,     // colour, x of the cells' middle, baseline y, the text's number in texts(), cells (1 or 2)
};
inline constexpr int kPaintStride = 7;
inline constexpr int kFieldMargin = 8;   // pixels of border around the field
inline constexpr int kCanvasWidth = 2 * kFieldMargin + kCols * kCellWidth;
inline constexpr int kCanvasHeight = 2 * kFieldMargin + kRows * kCellHeight;

class ScreenPainter {
public:
    // Appends to `ops` what brings the canvas up to date with `s`;
    // `blink_shown`: blinking cells show their character now.  Appends
    // to `rows` (1-25) the rows whose text changed.
    void paint(const TextScreen& s, bool blink_shown, std::vector<float>& ops, std::vector<int>& rows);
    // The texts the last paint's Text operations draw, by their numbers:
    // each one character (UTF-8) with the marks that stay with it.
    const std::vector<std::string>& texts() const { return texts_; }
    // Cells that blink on the canvas (their flips must be painted).
    int blinking() const { return blinking_; }
    // The next paint draws everything.
    void invalidate() { full_ = true; }

    // Where the last paint moved a mark: a run of cells in a row whose
    // colours alone changed (or changed and changed back: a highlight drawn
    // again in its place) and now differ from the cells beside, above and
    // below them (a menu's moving bar on its new entry, the note a key
    // played), as 1-based row, first and last column, for the page's
    // announcements.
    struct Mark {
        int row, from, to;
    };
    const std::vector<Mark>& marks() const { return marks_; }

    // A row's text as the mirror shows it (columns `from` to `to`), UTF-8:
    // a cell's own character where it holds one (a wide one's trail adds
    // nothing), else its PC byte's glyph.
    static std::string row_text(const TextScreen& s, int row, int from = 1, int to = kCols);

private:
    // Paints cell `index`, and with `cells` 2 the wide character over it
    // and the next; `cursor`: the cursor's index, -1 none.
    void paint_cell(std::vector<float>& ops, const TextScreen& s, int index, int cells, bool blink_shown, int cursor);

    CellGrid drawn_{};
    std::array<std::uint16_t, kRows * kCols> seen_recolours_{};   // TextScreen::recolours at the last paint
    bool full_ = true;
    bool drawn_phase_ = true;
    int drawn_border_ = -1;
    std::uint64_t drawn_text_epoch_ = 0;
    std::vector<std::string> texts_;
    int blinking_ = 0;
    int cursor_index_ = -1;      // where the cursor was drawn, -1 nowhere
    std::vector<Mark> marks_;
};

}  // namespace con::web
