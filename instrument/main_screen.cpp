// The main screen: backdrop, setting frames, key help box, title panel and
// keyboard box.
#include "instrument/instrument.h"

namespace melodeck {

// The backdrop comes first because it clears the whole screen. The setting bars are left out:
// callers follow with set_speed and set_octave, which draw them.
void draw_main_screen() {
    draw_backdrop();
    draw_key_help_box();
    draw_title_panel();
    draw_keyboard_box();
}

// Covers 4 rows by 33 columns in the caller's colours.
void draw_setting_frame(int row, int col) {
    put(row, col, top_edge(29));
    put(row + 1, col, side_line(29));
    put(row + 2, col, side_line(29));
    put(row + 3, col, bottom_edge(29));
}

void draw_backdrop() {
    con::set_colours(0, 0);
    con::clear_screen();
    con::set_colours(7, 1, 1);
    // Bottom to top; rows 24 and 25 stay black.
    const std::string shade = repeat(kShade, 80);
    for (int row = 23; row >= 1; --row) put(row, 1, shade);
    draw_setting_frame(2, 3);
    draw_setting_frame(12, 3);
    put(3, 5, " NOTE");
    put(4, 5, " SPEED");
    put(14, 5, " OCTAVE");
    con::set_colours(0, 7);
    // Both scales are 19 wide like the bars drawn above them, and digit n sits where a bar of 2n
    // blocks ends: speed 3 fills columns 14-19, and the 3 is in column 19.
    put(4, 14, " 1 2 3 4 5 6       ");
    put(14, 14, " 1 2 3 4           ");
}

void draw_key_help_box() {
    con::set_colours(7, 1);
    put(2, 51, top_edge(22));
    const std::string side = side_line(22);
    for (int row = 3; row <= 19; ++row) put(row, 51, side);
    put(20, 51, bottom_edge(22));

    con::set_colours(7, 0);
    const std::string blank = repeat(' ', 20);
    // Rows 14-19 stay blank; the setting prompts use 18 and 19.
    for (int row = 3; row <= 19; ++row) put(row, 54, blank);
    put(4, 54, "    INSTRUCTIONS    ");
    put(6, 54, "  Keys 1-7 = Notes  ");
    put(8, 54, "  O = Octave        ");
    put(7, 54, "  S = Speed         ");
    put(10, 54, "  P = Page          ");
    put(11, 54, "  H = Help          ");
    put(13, 54, "  Q = Quit          ");
}

// Stays within columns 38-50, the strip restore_main_screen shades again before calling this.
void draw_title_panel() {
    con::set_colours(14, 4);
    const std::string nine = repeat(' ', 9);
    put(2, 40, nine);
    put(3, 40, nine);
    put(4, 40, "  MUSIC  ");
    put(5, 40, " ZIMBALO ");
    put(6, 40, nine);
    put(7, 40, nine);
    const std::string twelve = repeat(' ', 12);
    put(10, 38, twelve);
    put(11, 38, " FOR IBM PC ");
    put(12, 38, "     AND    ");
    put(13, 38, " COMPATIBLE ");
    put(14, 38, twelve);
}

// Redrawing the box also erases a note's highlight, so the names and digits must stay at the
// columns in kNoteKeys.
void draw_keyboard_box() {
    con::set_colours(7, 1);
    put(17, 2, top_edge(33));
    put(18, 2, con::cp437(" ║    KEYBOARD                     ║ "));
    put(19, 2, con::cp437(" ║ Do  Ra  Me  Fa  So  La  Te  Do  ║ "));
    put(20, 2, con::cp437(" ║  1   2   3   4   5   6   7   8  ║ "));
    put(21, 2, bottom_edge(33));
}

}  // namespace melodeck
