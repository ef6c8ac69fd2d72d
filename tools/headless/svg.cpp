/*
 * Turns a screen snapshot into one SVG document, built up as a string from back to front. The
 * border colour fills the whole picture, the cell backgrounds go over it, and the foreground
 * follows in one pass for each blink state and colour. Each pass scans the whole screen twice,
 * first for cells drawn as geometry and then for cells drawn as text, and the tests in the two
 * scans must stay complementary. Later elements cover earlier ones in SVG, so the order of
 * appending matters.
 */
#include "tools/headless/svg.h"

#include <array>
#include <cstdio>
#include <vector>

#include "console/screen/box_lines.h"
#include "console/screen/cp437.h"

namespace headless {
namespace {

constexpr int kCellW = con::kCellWidth, kCellH = con::kCellHeight;
constexpr int kMargin = 8;               // the border shown around the screen
// Dividing by 2.0 keeps the half cell exact even if a cell dimension is odd.
constexpr double kCx = kCellW / 2.0, kCy = kCellH / 2.0;

// The colours as SVG writes them.
const std::array<std::string, 16> kPalette = [] {
    std::array<std::string, 16> p;
    for (int i = 0; i < 16; ++i) p[static_cast<std::size_t>(i)] = con::css_colour(i);
    return p;
}();

bool is_shade(int ch) { return ch >= 176 && ch <= 178; }
bool is_half_block(int ch) { return ch >= 220 && ch <= 223; }
// 255 is code page 437's no-break space, so it leaves no mark, like 0 and the ordinary space.
bool is_blank(int ch) { return ch == 0 || ch == ' ' || ch == 255; }

// "%g" drops trailing zeros, so 8.0 is written as 8 and 20.5 stays 20.5, which keeps the many
// coordinates short.
std::string num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// The path of one box-drawing character in the cell at (x, y).
void box_path(std::string& d, int ch, double x, double y) {
    // Each segment becomes its own move-and-line pair, so the segments of many cells can share one
    // path string without being joined to each other.
    std::vector<con::BoxSegment> segments;
    con::box_segments(ch, x, y, segments);
    for (const auto& s : segments) d += "M" + num(s.x1) + " " + num(s.y1) + "L" + num(s.x2) + " " + num(s.y2);
}

// Quotes pass through unescaped, which is enough for text between tags but not for an attribute
// value.
void escape_xml(std::string& out, char32_t ch) {
    switch (ch) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        default: con::append_utf8(out, ch);
    }
}

std::string rect(double x, double y, double w, double h, const std::string& fill, const char* extra = "") {
    return "<rect x=\"" + num(x) + "\" y=\"" + num(y) + "\" width=\"" + num(w) + "\" height=\"" + num(h) +
           "\" fill=\"" + fill + "\"" + extra + "/>\n";
}

// A full block is its foreground colour all over: it joins the background
// runs, so that rows of blocks are one shape.
int shown_background(const con::Cell& c) { return c.ch == 219 ? c.fg() : c.bg(); }

std::string backgrounds(const con::Snapshot& s) {
    std::string out;
    for (int r = 1; r <= con::kRows; ++r) {
        // The loop has no step of its own: the body moves c past the run. With columns 1 to 3
        // alike and 4 different, end stops at 3, the rectangle is three cells wide and c becomes
        // 4.
        for (int c = 1; c <= con::kCols;) {
            int colour = shown_background(s.cell(r, c)), end = c;
            while (end < con::kCols && shown_background(s.cell(r, end + 1)) == colour) ++end;
            out += rect(kMargin + (c - 1) * kCellW, kMargin + (r - 1) * kCellH, (end - c + 1) * kCellW, kCellH,
                        kPalette[colour]);
            c = end + 1;
        }
    }
    return out;
}

// Two discrete values share the 0.54 s cycle, 0.27 s each. Placed inside a group it switches that
// whole group, while the backgrounds lie outside and stay steady.
const char* kBlinkAnimation =
    "<animate attributeName=\"visibility\" values=\"visible;hidden\" dur=\"0.54s\" "
    "calcMode=\"discrete\" repeatCount=\"indefinite\"/>";

// Half blocks, shades and box lines of one colour (and blink) as shapes.
std::string shapes(const con::Snapshot& s, int fg, bool blink) {
    std::string rects, box;
    for (int r = 1; r <= con::kRows; ++r) {
        for (int c = 1; c <= con::kCols; ++c) {
            const con::Cell& cell = s.cell(r, c);
            // Cells that are not plain are left to glyphs(), which draws them from their text.
            if (cell.fg() != fg || cell.blink() != blink || !cell.plain()) continue;
            const double x = kMargin + (c - 1) * kCellW, y = kMargin + (r - 1) * kCellH;
            switch (cell.ch) {
                case 220: rects += rect(x, y + kCy, kCellW, kCy, kPalette[fg]); break;
                case 221: rects += rect(x, y, kCx, kCellH, kPalette[fg]); break;
                case 222: rects += rect(x + kCx, y, kCx, kCellH, kPalette[fg]); break;
                case 223: rects += rect(x, y, kCellW, kCy, kPalette[fg]); break;
                case 176: case 177: case 178: {
                    // The dots of a shade as their share of the colour; a
                    // row's run of one shade is one shape.
                    const char* opacity[] = {" fill-opacity=\"0.25\"", " fill-opacity=\"0.5\"",
                                             " fill-opacity=\"0.75\""};
                    // Whole cells are compared, so a change of colour ends the run as well as a
                    // change of shade. For shade 177 in columns 5 to 9, end is 9, the width is
                    // five cells and the opacity index is 1. Setting c to end lets the loop's own
                    // step go on to column 10; without that, overlapping translucent rectangles
                    // would darken the run.
                    int end = c;
                    while (end < con::kCols && s.cell(r, end + 1) == cell) ++end;
                    rects += rect(x, y, (end - c + 1) * kCellW, kCellH, kPalette[fg], opacity[cell.ch - 176]);
                    c = end;
                    break;
                }
                default:
                    if (con::is_box_char(cell.ch)) box_path(box, cell.ch, x, y);
            }
        }
    }
    std::string out;
    // A pass that found nothing returns an empty string, so unused colours leave no empty groups.
    if (!rects.empty() || !box.empty()) {
        out += "<g>";
        if (blink) out += kBlinkAnimation;
        out += "\n" + rects;
        if (!box.empty())
            out += "<path stroke=\"" + kPalette[fg] +
                   "\" stroke-width=\"1.5\" stroke-linecap=\"square\" fill=\"none\" d=\"" + box + "\"/>\n";
        out += "</g>\n";
    }
    return out;
}

// Every other visible glyph of one colour (and blink), each character
// centred on its own cell, so that no font's widths can move it.
std::string glyphs(const con::Snapshot& s, int fg, bool blink) {
    std::string text;
    for (int r = 1; r <= con::kRows; ++r) {
        for (int c = 1; c <= con::kCols; ++c) {
            const con::Cell& cell = s.cell(r, c);
            if (cell.fg() != fg || cell.blink() != blink) continue;
            if (!cell.plain()) {
                // A character beyond code page 437, centred on its cell or,
                // wide, on its two.
                if (cell.wide_trail()) continue;
                // The column test comes first so that the last column never reads a cell beyond
                // the row. A wide character is centred one full cell width from its left edge, on
                // the boundary between its two cells.
                const bool wide = c < con::kCols && s.cell(r, c + 1).wide_trail();
                text += "<text x=\"" + num(kMargin + (c - 1) * kCellW + (wide ? kCellW : kCx)) + "\" y=\"" +
                        num(kMargin + (r - 1) * kCellH + 12.5) + "\">";
                const std::string t = s.cell_text(cell);
                // next_utf8 advances i itself, hence no step in the loop.
                for (std::size_t i = 0; i < t.size();) escape_xml(text, con::next_utf8(t, i));
                text += "</text>";
                continue;
            }
            // These cells are already painted by backgrounds() or shapes(). A character given a
            // shape there must be excluded here too, or it is drawn twice.
            if (is_blank(cell.ch) || cell.ch == 219 || con::is_box_char(cell.ch) || is_shade(cell.ch) ||
                is_half_block(cell.ch))
                continue;
            // SVG's y is the text baseline, so row 1 is written at 8 + 12.5 = 20.5. The x is a
            // centre only because the enclosing group sets text-anchor to middle.
            text += "<text x=\"" + num(kMargin + (c - 1) * kCellW + kCx) + "\" y=\"" +
                    num(kMargin + (r - 1) * kCellH + 12.5) + "\">";
            escape_xml(text, con::cp437_to_unicode(cell.ch));
            text += "</text>";
        }
        // After a row with glyphs the text ends in a closing tag; after an empty row it still ends
        // in the previous newline, so no blank lines pile up.
        if (!text.empty() && text.back() == '>') text += '\n';
    }
    if (text.empty()) return {};
    std::string out = "<g fill=\"" + kPalette[fg] + "\">";
    if (blink) out += kBlinkAnimation;
    return out + "\n" + text + "</g>\n";
}

}  // namespace

std::string snapshot_svg(const con::Snapshot& s) {
    const int width = 2 * kMargin + con::kCols * kCellW, height = 2 * kMargin + con::kRows * kCellH;
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                      std::to_string(width) + "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " +
                      std::to_string(width) + " " + std::to_string(height) + "\">\n";
    // The mask keeps the palette index within 0 to 15.
    out += rect(0, 0, width, height, kPalette[s.border & 0x0f]);
    // Crisp edges turn off anti-aliasing, which could otherwise show faint seams where
    // neighbouring rectangles meet.
    out += "<g shape-rendering=\"crispEdges\">\n" + backgrounds(s) + "</g>\n";
    out += "<g font-family=\"'DejaVu Sans Mono', 'Liberation Mono', Consolas, monospace\" font-size=\"14\" "
           "text-anchor=\"middle\">\n";
    for (int blink = 0; blink <= 1; ++blink)
        for (int fg = 0; fg < 16; ++fg) out += shapes(s, fg, blink) + glyphs(s, fg, blink);
    out += "</g>\n</svg>\n";
    return out;
}

}  // namespace headless
