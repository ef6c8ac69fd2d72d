#pragma once
// Chord charts, the fretboard and the little figure, drawn with text
// characters at a top-left place the caller gives.  None waits, reads a key
// or makes a sound.
namespace tutor {

// The background of the screen the figure moves on.
enum class FigureGround { Black = 0, Cyan = 3 };

void draw_chord_grid(int row, int col);   // 7 rows, current colours
void draw_fretboard(int row, int col);    // 14 rows, no bottom line

// The chord's name above a chart at (row, col) and its finger marks; they do
// not draw the chart.  They leave the colours at 6 on 15.
void draw_c_major(int row, int col);
void draw_d_major(int row, int col);
void draw_g_major(int row, int col);
void draw_g_major_left(int row, int col);

// One frame of the figure whose face is at (row, col); it touches rows
// row-1..row+6 and columns col-2..col+2 and leaves 0 on the ground colour.
void draw_figure(int row, int col, FigureGround ground);

// Frames at from_row, then one row at a time to to_row (up or down), paced so
// that the motion can be seen; no pause after the last frame.
void move_figure(int from_row, int to_row, int col, FigureGround ground);
inline constexpr long kFigureFrameMs = 30;

}  // namespace tutor
