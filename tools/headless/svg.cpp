#include "tools/headless/svg.h"

#include <array>
#include <cstdio>

#include "console/screen/cp437.h"

namespace headless {
namespace {

constexpr int kCellW = 9, kCellH = 16;   // the PC's text-mode character cell
constexpr int kMargin = 8;               // the border shown around the screen
constexpr double kCx = kCellW / 2.0, kCy = kCellH / 2.0;
constexpr double kGap = 2;               // half the distance of a double line

const char* const kPalette[16] = {"#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa",
                                  "#aa5500", "#aaaaaa", "#555555", "#5555ff", "#55ff55", "#55ffff",
                                  "#ff5555", "#ff55ff", "#ffff55", "#ffffff"};

// The arms of a box-drawing character: up, down, left, right; 0 none,
// 1 single, 2 double.
struct Arms {
    int up, down, left, right;
};

// CP437 179-218, in code order.
constexpr std::array<Arms, 40> kBoxArms{{
    {1, 1, 0, 0}, {1, 1, 1, 0}, {1, 1, 2, 0}, {2, 2, 1, 0}, {0, 2, 1, 0}, {0, 1, 2, 0}, {2, 2, 2, 0},
    {2, 2, 0, 0}, {0, 2, 2, 0}, {2, 0, 2, 0}, {2, 0, 1, 0}, {1, 0, 2, 0}, {0, 1, 1, 0}, {1, 0, 0, 1},
    {1, 0, 1, 1}, {0, 1, 1, 1}, {1, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}, {1, 1, 0, 2}, {2, 2, 0, 1},
    {2, 0, 0, 2}, {0, 2, 0, 2}, {2, 0, 2, 2}, {0, 2, 2, 2}, {2, 2, 0, 2}, {0, 0, 2, 2}, {2, 2, 2, 2},
    {1, 0, 2, 2}, {2, 0, 1, 1}, {0, 1, 2, 2}, {0, 2, 1, 1}, {2, 0, 0, 1}, {1, 0, 0, 2}, {0, 1, 0, 2},
    {0, 2, 0, 1}, {2, 2, 1, 1}, {1, 1, 2, 2}, {1, 0, 1, 0}, {0, 1, 0, 1},
}};

bool is_box(int ch) { return ch >= 179 && ch <= 218; }
bool is_shade(int ch) { return ch >= 176 && ch <= 178; }
bool is_half_block(int ch) { return ch >= 220 && ch <= 223; }
bool is_blank(int ch) { return ch == 0 || ch == ' ' || ch == 255; }

std::string num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

void line(std::string& d, double x1, double y1, double x2, double y2) {
    d += "M" + num(x1) + " " + num(y1) + "L" + num(x2) + " " + num(y2);
}

// Where a double line toward the centre stops: at the near line of a
// double arm across it, at the far line when only the other side has one.
double double_end(int near_side, int far_side, double centre, double sign) {
    if (near_side == 2) return centre + sign * kGap;
    if (far_side == 2) return centre - sign * kGap;
    return centre;
}

// The path of one box-drawing character in the cell at (x, y).
void box_path(std::string& d, const Arms& a, double x, double y) {
    const double cx = x + kCx, cy = y + kCy, right = x + kCellW, bottom = y + kCellH;
    const bool h_double = a.left == 2 || a.right == 2, v_double = a.up == 2 || a.down == 2;
    if (a.right == 1) line(d, v_double ? cx + kGap : cx, cy, right, cy);
    if (a.left == 1) line(d, x, cy, v_double ? cx - kGap : cx, cy);
    if (a.up == 1) line(d, cx, y, cx, h_double ? cy - kGap : cy);
    if (a.down == 1) line(d, cx, h_double ? cy + kGap : cy, cx, bottom);
    if (a.right == 2) {
        line(d, double_end(a.up, a.down, cx, +1), cy - kGap, right, cy - kGap);
        line(d, double_end(a.down, a.up, cx, +1), cy + kGap, right, cy + kGap);
    }
    if (a.left == 2) {
        line(d, x, cy - kGap, double_end(a.up, a.down, cx, -1), cy - kGap);
        line(d, x, cy + kGap, double_end(a.down, a.up, cx, -1), cy + kGap);
    }
    if (a.up == 2) {
        line(d, cx - kGap, y, cx - kGap, double_end(a.left, a.right, cy, -1));
        line(d, cx + kGap, y, cx + kGap, double_end(a.right, a.left, cy, -1));
    }
    if (a.down == 2) {
        line(d, cx - kGap, double_end(a.left, a.right, cy, +1), cx - kGap, bottom);
        line(d, cx + kGap, double_end(a.right, a.left, cy, +1), cx + kGap, bottom);
    }
}

void escape_xml(std::string& out, char32_t ch) {
    switch (ch) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        default: con::append_utf8(out, ch);
    }
}

std::string rect(double x, double y, double w, double h, const char* fill, const char* extra = "") {
    return "<rect x=\"" + num(x) + "\" y=\"" + num(y) + "\" width=\"" + num(w) + "\" height=\"" + num(h) +
           "\" fill=\"" + fill + "\"" + extra + "/>\n";
}

// A full block is its foreground colour all over: it joins the background
// runs, so that rows of blocks are one shape.
int shown_background(const con::Cell& c) { return c.ch == 219 ? c.fg() : c.bg(); }

std::string backgrounds(const con::Snapshot& s) {
    std::string out;
    for (int r = 1; r <= con::kRows; ++r) {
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

const char* kBlinkAnimation =
    "<animate attributeName=\"visibility\" values=\"visible;hidden\" dur=\"0.54s\" "
    "calcMode=\"discrete\" repeatCount=\"indefinite\"/>";

// Half blocks, shades and box lines of one colour (and blink) as shapes.
std::string shapes(const con::Snapshot& s, int fg, bool blink) {
    std::string rects, box;
    for (int r = 1; r <= con::kRows; ++r) {
        for (int c = 1; c <= con::kCols; ++c) {
            const con::Cell& cell = s.cell(r, c);
            if (cell.fg() != fg || cell.blink() != blink) continue;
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
                    int end = c;
                    while (end < con::kCols && s.cell(r, end + 1) == cell) ++end;
                    rects += rect(x, y, (end - c + 1) * kCellW, kCellH, kPalette[fg], opacity[cell.ch - 176]);
                    c = end;
                    break;
                }
                default:
                    if (is_box(cell.ch)) box_path(box, kBoxArms[cell.ch - 179], x, y);
            }
        }
    }
    std::string out;
    if (!rects.empty() || !box.empty()) {
        out += "<g>";
        if (blink) out += kBlinkAnimation;
        out += "\n" + rects;
        if (!box.empty())
            out += "<path stroke=\"" + std::string(kPalette[fg]) +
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
            if (is_blank(cell.ch) || cell.ch == 219 || is_box(cell.ch) || is_shade(cell.ch) ||
                is_half_block(cell.ch))
                continue;
            text += "<text x=\"" + num(kMargin + (c - 1) * kCellW + kCx) + "\" y=\"" +
                    num(kMargin + (r - 1) * kCellH + 12.5) + "\">";
            escape_xml(text, con::cp437_to_unicode(cell.ch));
            text += "</text>";
        }
        if (!text.empty() && text.back() == '>') text += '\n';
    }
    if (text.empty()) return {};
    std::string out = "<g fill=\"" + std::string(kPalette[fg]) + "\">";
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
    out += rect(0, 0, width, height, kPalette[s.border & 0x0f]);
    out += "<g shape-rendering=\"crispEdges\">\n" + backgrounds(s) + "</g>\n";
    out += "<g font-family=\"'DejaVu Sans Mono', 'Liberation Mono', Consolas, monospace\" font-size=\"14\" "
           "text-anchor=\"middle\">\n";
    for (int blink = 0; blink <= 1; ++blink)
        for (int fg = 0; fg < 16; ++fg) out += shapes(s, fg, blink) + glyphs(s, fg, blink);
    out += "</g>\n</svg>\n";
    return out;
}

}  // namespace headless
