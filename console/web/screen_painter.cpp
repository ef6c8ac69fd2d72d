#include "console/web/screen_painter.h"

#include <algorithm>

#include "console/screen/box_lines.h"
#include "console/screen/cp437.h"

namespace con::web {
namespace {

constexpr double kHalfW = kCellWidth / 2.0, kHalfH = kCellHeight / 2.0;
constexpr double kBaseline = 12.5;   // of the 14-pixel glyphs in a 16-pixel cell
constexpr double kCursorTop = 13, kCursorHeight = 2;   // the PC's underline cursor

// Pushes exactly seven floats whatever the kind, padding with e = 0, so a reader can step by
// kPaintStride. A 24-bit colour fits a float exactly.
void op(std::vector<float>& ops, PaintKind kind, float colour, double a, double b, double c, double d,
        double e = 0) {
    ops.insert(ops.end(), {static_cast<float>(static_cast<int>(kind)), colour, static_cast<float>(a),
                           static_cast<float>(b), static_cast<float>(c), static_cast<float>(d), static_cast<float>(e)});
}

float colour(int pc) { return static_cast<float>(kPcColours[static_cast<std::size_t>(pc & 15)]); }

bool is_blank(int ch) { return ch == 0 || ch == ' ' || ch == 255; }

// Top and bottom strips span the full width; the side strips fill only the height between them, so
// nothing overlaps.
void paint_border(std::vector<float>& ops, int border) {
    const float b = colour(border);
    const double w = kCanvasWidth, h = kCanvasHeight, m = kFieldMargin;
    op(ops, PaintKind::Fill, b, 0, 0, w, m);
    op(ops, PaintKind::Fill, b, 0, h - m, w, m);
    op(ops, PaintKind::Fill, b, 0, m, m, h - 2 * m);
    op(ops, PaintKind::Fill, b, w - m, m, m, h - 2 * m);
}

// A run of recoloured cells is a mark where its colours are none of its
// neighbours': the cells just left and right of it, and the rows above and
// below it (past the rows recoloured over the same columns).  The place a
// bar has left looks like one of them again.
bool stands_out(const TextScreen& s, const ScreenPainter::Mark& m, const std::vector<ScreenPainter::Mark>& all) {
    const auto attr = [&](int row, int col) { return s.at(row, col).attr; };
    if (m.from > 1 && attr(m.row, m.from - 1) == attr(m.row, m.from)) return false;
    if (m.to < kCols && attr(m.row, m.to + 1) == attr(m.row, m.to)) return false;
    const auto recoloured = [&](int row) {
        return std::any_of(all.begin(), all.end(), [&](const ScreenPainter::Mark& o) {
            return o.row == row && o.from <= m.to && o.to >= m.from;
        });
    };
    for (int step : {-1, 1}) {
        int row = m.row + step;
        while (row >= 1 && row <= kRows && recoloured(row)) row += step;
        if (row < 1 || row > kRows) continue;
        bool alike = true;
        for (int col = m.from; col <= m.to && alike; ++col) alike = attr(row, col) == attr(m.row, col);
        if (alike) return false;
    }
    return true;
}

}  // namespace

void ScreenPainter::paint_cell(std::vector<float>& ops, const TextScreen& s, int index, int cells, bool blink_shown,
                               int cursor) {
    const Cell& c = s.cells()[static_cast<std::size_t>(index)];
    const double x = kFieldMargin + (index % kCols) * kCellWidth, y = kFieldMargin + (index / kCols) * kCellHeight;
    const double w = cells * kCellWidth;
    const int ch = c.ch, fg = c.fg();
    const bool shown = !c.blink() || blink_shown;
    op(ops, PaintKind::Cell, 0, x, y, w, kCellHeight);
    if (!c.plain() && !c.wide_trail()) {
        // A character beyond the code page: its text in the system's fonts.
        op(ops, PaintKind::Fill, colour(c.bg()), x, y, w, kCellHeight);
        if (shown) {
            texts_.push_back(s.text_of(c));
            op(ops, PaintKind::Text, colour(fg), x + w / 2, y + kBaseline, static_cast<double>(texts_.size() - 1), cells);
        }
    } else {
        // A full block is its foreground all over.
        op(ops, PaintKind::Fill, colour(ch == 219 && shown ? fg : c.bg()), x, y, kCellWidth, kCellHeight);
        if (shown && ch != 219 && !is_blank(ch)) {
            const float f = colour(fg);
            if (ch == 220) op(ops, PaintKind::Fill, f, x, y + kHalfH, kCellWidth, kHalfH);
            else if (ch == 221) op(ops, PaintKind::Fill, f, x, y, kHalfW, kCellHeight);
            else if (ch == 222) op(ops, PaintKind::Fill, f, x + kHalfW, y, kHalfW, kCellHeight);
            else if (ch == 223) op(ops, PaintKind::Fill, f, x, y, kCellWidth, kHalfH);
            else if (ch >= 176 && ch <= 178) {
                op(ops, PaintKind::Shade, f, x, y, kCellWidth, kCellHeight, (ch - 175) / 4.0);
            } else if (is_box_char(ch)) {
                std::vector<BoxSegment> segments;
                box_segments(ch, x, y, segments);
                for (const BoxSegment& seg : segments) op(ops, PaintKind::Line, f, seg.x1, seg.y1, seg.x2, seg.y2);
            } else {
                op(ops, PaintKind::Glyph, f, x + kHalfW, y + kBaseline, static_cast<double>(cp437_to_unicode(c.ch)), 0);
            }
        }
    }
    for (int k = 0; k < cells; ++k)
        if (index + k == cursor)
            op(ops, PaintKind::Fill, colour(fg), x + k * kCellWidth, y + kCursorTop, kCellWidth, kCursorHeight);
}

void ScreenPainter::paint(const TextScreen& s, bool blink_shown, std::vector<float>& ops, std::vector<int>& rows) {
    // Renumbered texts leave the drawn cells' numbers meaning others.
    const bool full = full_ || s.text_epoch() != drawn_text_epoch_;
    texts_.clear();
    if (full || s.border() != drawn_border_) paint_border(ops, s.border());
    drawn_border_ = s.border();
    const bool flip = blink_shown != drawn_phase_;
    const int cursor =
        s.cursor_shown() ? (s.abs_row() - 1) * kCols + std::min(s.abs_col(), kCols) - 1 : -1;
    const bool cursor_moved = cursor != cursor_index_;
    const CellGrid& cells = s.cells();
    int blinking = 0;
    std::vector<Mark> recoloured;   // the runs of cells whose colours alone changed
    // A wide character's lead, whose trail is the next cell.
    const auto wide_lead = [&](int i) {
        return i % kCols < kCols - 1 && cells[static_cast<std::size_t>(i + 1)].wide_trail() &&
               !cells[static_cast<std::size_t>(i)].plain();
    };
    std::array<bool, kRows * kCols> due{};
    for (int i = 0; i < kRows * kCols; ++i) {
        const Cell& c = cells[static_cast<std::size_t>(i)];
        Cell& was = drawn_[static_cast<std::size_t>(i)];
        blinking += c.blink();
        // The blanks (0, 32, 255) read alike.
        const bool text_changed =
            full || c.text != was.text || (c.ch != was.ch && !(is_blank(c.ch) && is_blank(was.ch)));
        const bool cursor_here = cursor_moved && (i == cursor || i == cursor_index_);
        due[static_cast<std::size_t>(i)] = full || !(c == was) || (c.blink() && flip) || cursor_here;
        const int row = i / kCols + 1, col = i % kCols + 1;
        if (text_changed && (rows.empty() || rows.back() != row)) rows.push_back(row);
        // Colours changed and changed back since the last paint count too:
        // a highlight drawn again where it was.
        const std::uint16_t recolours = s.recolours(i);
        if (!full && !text_changed && (c.attr != was.attr || recolours != seen_recolours_[static_cast<std::size_t>(i)])) {
            if (recoloured.empty() || recoloured.back().row != row || recoloured.back().to != col - 1)
                recoloured.push_back({row, col, col});
            recoloured.back().to = col;
        }
        seen_recolours_[static_cast<std::size_t>(i)] = recolours;
        was = c;
    }
    // A wide character is painted whole, over both its cells, whichever of
    // them changed.
    for (int i = 0; i < kRows * kCols; ++i) {
        if (wide_lead(i)) {
            if (due[static_cast<std::size_t>(i)] || due[static_cast<std::size_t>(i + 1)]) paint_cell(ops, s, i, 2, blink_shown, cursor);
            ++i;
        } else if (due[static_cast<std::size_t>(i)]) {
            paint_cell(ops, s, i, 1, blink_shown, cursor);
        }
    }
    marks_.clear();
    for (const Mark& m : recoloured)
        if (std::find(rows.begin(), rows.end(), m.row) == rows.end() && stands_out(s, m, recoloured)) marks_.push_back(m);
    blinking_ = blinking;
    drawn_phase_ = blink_shown;
    cursor_index_ = cursor;
    drawn_text_epoch_ = s.text_epoch();
    full_ = false;
}

std::string ScreenPainter::row_text(const TextScreen& s, int row, int from, int to) {
    std::string out;
    for (int col = from; col <= to; ++col) {
        const Cell& c = s.at(row, col);
        if (c.wide_trail()) continue;
        if (c.plain()) append_utf8(out, cp437_to_unicode(c.ch));
        else out += s.text_of(c);
    }
    return out;
}

}  // namespace con::web
