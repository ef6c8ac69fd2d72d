#pragma once
// How the screen's pictures are drawn where they are drawn as shapes (the
// headless runner's SVG, the web page's canvas): the PC's sixteen colours,
// its 9 x 16 character cell, and the box-drawing characters as strokes
// along the cell's middle, so that frames join from cell to cell.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace con {

inline constexpr int kCellWidth = 9, kCellHeight = 16;   // the PC's text-mode cell, in pixels
inline constexpr double kBoxStroke = 1.5;                // width of a box line

// The colours 0-15 as 0xRRGGBB.
extern const std::array<std::uint32_t, 16> kPcColours;
// "#rrggbb" of a colour 0-15.
std::string css_colour(int colour);

// CP437 179-218: the single and double box lines and their joints.
inline bool is_box_char(int ch) { return ch >= 179 && ch <= 218; }

struct BoxSegment {
    double x1, y1, x2, y2;
};
// The strokes of box character `ch` in the cell whose top-left is (x, y).
void box_segments(int ch, double x, double y, std::vector<BoxSegment>& out);

}  // namespace con
