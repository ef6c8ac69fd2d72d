#pragma once
// The part of a screen that holds something: on the PC a program's last
// screen stayed up when it ended, and a host whose own screen comes back
// writes this part of it out below (a farewell, an error report).
#include "console/screen/text_screen.h"

namespace con {

// A cell that shows something: a glyph, or a background colour.
inline bool cell_used(const Cell& c) { return (c.ch != ' ' && c.ch != 0 && c.ch != 255) || c.bg() != 0; }

// The last column of `row` that is used, 0 for none.
inline int used_columns(const TextScreen& s, int row) {
    int last = 0;
    for (int col = 1; col <= kCols; ++col)
        if (cell_used(s.at(row, col))) last = col;
    return last;
}

// The last row that is used, 0 for none.
inline int used_rows(const TextScreen& s) {
    int rows = 0;
    for (int row = 1; row <= kRows; ++row)
        if (used_columns(s, row) > 0) rows = row;
    return rows;
}

}  // namespace con
