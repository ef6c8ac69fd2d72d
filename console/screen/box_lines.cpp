/*
 * Turns box-drawing characters into line segments and colour numbers into CSS text. box_segments
 * looks up the four arms of a character and appends strokes between the cell's edge and its
 * middle: one stroke for a single arm, two for a double one, with double_end choosing where each
 * of the two stops. No state is kept between calls.
 */
#include "console/screen/box_lines.h"

#include <cstdio>

namespace con {
namespace {

// The middle of the cell, 4.5 across and 8 down from its corner.
constexpr double kCx = kCellWidth / 2.0, kCy = kCellHeight / 2.0;
constexpr double kGap = 2;   // half the distance of a double line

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

// Where a double line toward the centre stops: at the near line of a
// double arm across it, at the far line when only the other side has one.
double double_end(int near_side, int far_side, double centre, double sign) {
    if (near_side == 2) return centre + sign * kGap;
    if (far_side == 2) return centre - sign * kGap;
    return centre;
}

}  // namespace

const std::array<std::uint32_t, 16> kPcColours = {
    0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa,
    0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff};

std::string css_colour(int colour) {
    // Exactly "#", six digits and the closing zero; the mask below keeps the index within the 16
    // colours.
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%06x", static_cast<unsigned>(kPcColours[static_cast<std::size_t>(colour & 15)]));
    return buf;
}

void box_segments(int ch, double x, double y, std::vector<BoxSegment>& out) {
    // Guards the table index below; other characters add nothing.
    if (!is_box_char(ch)) return;
    const Arms& a = kBoxArms[static_cast<std::size_t>(ch - 179)];
    const double cx = x + kCx, cy = y + kCy, right = x + kCellWidth, bottom = y + kCellHeight;
    const bool h_double = a.left == 2 || a.right == 2, v_double = a.up == 2 || a.down == 2;
    // `out` is only appended to, so one vector can gather the strokes of many cells.
    auto line = [&](double x1, double y1, double x2, double y2) { out.push_back({x1, y1, x2, y2}); };
    if (a.right == 1) line(v_double ? cx + kGap : cx, cy, right, cy);
    if (a.left == 1) line(x, cy, v_double ? cx - kGap : cx, cy);
    if (a.up == 1) line(cx, y, cx, h_double ? cy - kGap : cy);
    if (a.down == 1) line(cx, h_double ? cy + kGap : cy, cx, bottom);
    // The upper line has the up arm as its near side, the lower line the down arm. For code 201
    // (down and right double) in the cell at (0, 0), the upper line starts at x = 2.5 and the
    // lower at 6.5, which gives the outer and inner corner.
    if (a.right == 2) {
        line(double_end(a.up, a.down, cx, +1), cy - kGap, right, cy - kGap);
        line(double_end(a.down, a.up, cx, +1), cy + kGap, right, cy + kGap);
    }
    if (a.left == 2) {
        line(x, cy - kGap, double_end(a.up, a.down, cx, -1), cy - kGap);
        line(x, cy + kGap, double_end(a.down, a.up, cx, -1), cy + kGap);
    }
    // Here the left line has the left arm as its near side. The sign is -1 because this arm comes
    // to the middle from smaller y.
    if (a.up == 2) {
        line(cx - kGap, y, cx - kGap, double_end(a.left, a.right, cy, -1));
        line(cx + kGap, y, cx + kGap, double_end(a.right, a.left, cy, -1));
    }
    if (a.down == 2) {
        line(cx - kGap, double_end(a.left, a.right, cy, +1), cx - kGap, bottom);
        line(cx + kGap, double_end(a.right, a.left, cy, +1), cx + kGap, bottom);
    }
}

}  // namespace con
