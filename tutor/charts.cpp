/*
 * Draws chord charts, a fretboard and a small figure by placing short strings through write_at.
 * The chart lines put the six strings two columns apart and the fret spaces two rows apart, and
 * draw_chord relies on that spacing to place its finger marks, so the chart has to be drawn before
 * the marks. move_figure repeats draw_figure one row further each time, and each frame wipes what
 * is left of the one before.
 */
#include "tutor/charts.h"

#include <initializer_list>
#include <string>

#include "console/console.h"
#include "tutor/furniture.h"

namespace tutor {
namespace {

// Converted once, on the first call, and then kept for later charts.
const std::string& nut_line() {
    static const std::string s = con::cp437("╒═╤═╤═╤═╤═╕");
    return s;
}
// The trailing blank makes this line twelve cells, one more than the nut line. A mark on the
// rightmost string reaches into that column.
const std::string& string_line() {
    static const std::string s = con::cp437("│ │ │ │ │ │ ");
    return s;
}
const std::string& fret_line() {
    static const std::string s = con::cp437("├─┼─┼─┼─┼─┤ ");
    return s;
}
const std::string& bottom_line() {
    static const std::string s = con::cp437("└─┴─┴─┴─┴─┘");
    return s;
}

struct FingerMark {
    int finger;   // 1-3
    int string;   // 1 (high E) - 6 (low E)
    int fret;     // 1-3
};

enum class Hand { Right, Left };

// The chord's name over the chart, then its marks: blank, finger, blank,
// starting one column left of the string on the row of the fret space.
void draw_chord(int row, int col, const char* name, Hand hand,
                std::initializer_list<FingerMark> marks) {
    con::set_colours(14, 1);
    write_at(row - 1, col + 1, name);
    con::set_colours(6, 15);
    for (const FingerMark& m : marks) {
        // Right-handed charts have string 6 at the left edge, left-handed ones string 1. String 5
        // is thus at col + 2 or, mirrored, at col + 8.
        const int string_col =
            hand == Hand::Right ? col + 2 * (6 - m.string) : col + 2 * (m.string - 1);
        // Holds one digit, so finger must stay between 0 and 9.
        const char text[] = {' ', static_cast<char>('0' + m.finger), ' ', '\0'};
        // Fret 1 is at row + 1, fret 2 at row + 3 and fret 3 at row + 5, the rows where the grid
        // has string lines.
        write_at(row + 2 * m.fret - 1, string_col - 1, text);
    }
}

}  // namespace

void draw_chord_grid(int row, int col) {
    write_at(row, col, nut_line());
    write_at(row + 1, col, string_line());
    write_at(row + 2, col, fret_line());
    write_at(row + 3, col, string_line());
    write_at(row + 4, col, fret_line());
    write_at(row + 5, col, string_line());
    write_at(row + 6, col, bottom_line());
}

void draw_fretboard(int row, int col) {
    write_at(row, col, nut_line());
    // Odd rows are string lines, even rows fret lines, which gives seven fret spaces and ends on
    // an open one.
    for (int i = 1; i <= 13; ++i) write_at(row + i, col, i % 2 ? string_line() : fret_line());
}

void draw_c_major(int row, int col) {
    draw_chord(row, col, " C major ", Hand::Right, {{2, 4, 2}, {3, 5, 3}, {1, 2, 1}});
}

void draw_d_major(int row, int col) {
    draw_chord(row, col, " D major ", Hand::Right, {{2, 1, 2}, {3, 2, 3}, {1, 3, 2}});
}

void draw_g_major(int row, int col) {
    draw_chord(row, col, " G major ", Hand::Right, {{1, 5, 2}, {2, 6, 3}, {3, 1, 3}});
}

// The same fingers, strings and frets as draw_g_major; only the hand mirrors the columns.
void draw_g_major_left(int row, int col) {
    draw_chord(row, col, " G major ", Hand::Left, {{1, 5, 2}, {3, 1, 3}, {2, 6, 3}});
}

void draw_figure(int row, int col, FigureGround ground) {
    static const std::string body = con::cp437(" │ ");
    static const std::string leg = con::cp437("▐ ▌");
    static const std::string feet = con::cp437("▀ ▀");
    static const std::string inner_leg = con::cp437("│");
    const int g = static_cast<int>(ground);

    // The ground-coloured blanks around the figure wipe what the previous
    // frame, one row higher or lower, left behind.
    con::set_colours(0, g);
    write_at(row - 1, col - 2, "     ");
    write_at(row, col - 2, "     ");
    con::set_colours(12, 1);
    write_at(row, col, "\x02");
    con::set_colours(7, 1);
    write_at(row + 1, col - 1, body);
    write_at(row + 2, col - 1, " : ");
    con::set_colours(1, g);
    // The middle blank of the leg text falls on col, so the inner leg has to be written after it.
    write_at(row + 3, col - 1, leg);
    write_at(row + 4, col - 1, leg);
    write_at(row + 5, col - 1, feet);
    // Wipes the feet of the previous frame when the figure moves up.
    write_at(row + 6, col - 1, "    ");
    con::set_colours(7, 1);
    write_at(row + 3, col, inner_leg);
    write_at(row + 4, col, inner_leg);
    con::set_colours(0, g);
    for (int r = row + 1; r <= row + 5; ++r) write_at(r, col + 2, " ");
    for (int r = row + 1; r <= row + 5; ++r) write_at(r, col - 2, " ");
}

void move_figure(int from_row, int to_row, int col, FigureGround ground) {
    const int step = to_row < from_row ? -1 : 1;
    for (int row = from_row;; row += step) {
        draw_figure(row, col, ground);
        // Tested after drawing, so both end rows get a frame and equal rows give just one. From 5
        // to 3 it draws rows 5, 4 and 3 with two pauses.
        if (row == to_row) break;
        // The frames have no pace of their own; a fast console would show
        // the figure only where it stops.
        con::delay_ms(kFigureFrameMs);
    }
}

}  // namespace tutor
