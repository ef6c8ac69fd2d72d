/*
 * Draws boxes and menus on the console, with coordinates that count from the corner of the window
 * in force. Window changes go through set_window, whose recorded columns give CENTERTEXT its
 * width. MENU frames its list with WHOLEBOX, whose inner window puts entry k on row k, and redraws
 * it through DRAWMENU after each key. The outcome is left in the globals MC and PAGETURN.
 */
#include "reader/menumake.h"

#include "console/console.h"
#include "reader/music.h"
#include "reader/titles.h"

namespace vermo {

namespace {

constexpr char kTopLeft = '\xC9', kTopRight = '\xBB', kBottomLeft = '\xC8',
               kBottomRight = '\xBC', kHorizontal = '\xCD', kVertical = '\xBA',
               kBlock = '\xDB';

int g_left = 1, g_right = 80;

// n copies of c, at most a screen row.
Bounded<80> repeated(char c, int n) {
    Bounded<80> s;
    for (int i = 0; i < n; ++i) s.append(c);
    return s;
}

}  // namespace

void write_at(int row, int col, std::string_view text) {
    con::move_cursor(row, col);
    con::write_text(text, false);
}

void draw_frame(int top, int left, int bottom, int right) {
    const Bounded<80> bar = repeated(kHorizontal, right - left - 1);
    write_at(top, left, std::string_view(&kTopLeft, 1));
    con::write_text(bar, false);
    con::write_text(std::string_view(&kTopRight, 1), false);
    for (int r = top + 1; r < bottom; ++r) {
        write_at(r, left, std::string_view(&kVertical, 1));
        write_at(r, right, std::string_view(&kVertical, 1));
    }
    write_at(bottom, left, std::string_view(&kBottomLeft, 1));
    con::write_text(bar, false);
    con::write_text(std::string_view(&kBottomRight, 1), false);
}

void set_window(int left, int top, int right, int bottom) {
    con::set_window(left, top, right, bottom);
    // The screen ignores an impossible rectangle; so does the record.
    if (left >= 1 && top >= 1 && right <= 80 && bottom <= 25 && left <= right && top <= bottom) {
        g_left = left;
        g_right = right;
    }
}

int window_width() { return g_right - g_left + 1; }

void WHOLEWINDOW() {
    con::set_colours(MAINTEXT, MAINBACK);
    set_window(1, 1, 80, 25);
}

void WHOLEBOX(int x, int y, int w, int h) {
    con::set_colours(BORDER, WINBACK);
    set_window(x, y, x + w + 2, y + h + 1);
    con::clear_screen();
    set_window(1, 1, 80, 25);

    // The window is the whole screen again, so these are screen positions: WHOLEBOX(10, 5, 60, 4)
    // has its frame on columns 10 to 73 and rows 5 to 10, its shadow on column 9 and row 11.
    draw_frame(y, x, y + h + 1, x + w + 3);

    con::set_colours(0, WINBACK);
    for (int r = y + 1; r <= y + h + 2; ++r) write_at(r, x - 1, std::string_view(&kBlock, 1));
    write_at(y + h + 2, x - 1, repeated(kBlock, w + 4));

    // This window takes in the frame's right column; CENTERTEXT pads to one less than the width
    // and so leaves the frame standing.
    set_window(x + 1, y + 1, x + w + 3, y + h);
    con::set_colours(WINTEXT, WINBACK);
}

void TEXTWINDOW(int x, int y, int w, int h) { set_window(x + 2, y + 1, x + w + 1, y + h); }

void CENTERTEXT(int row, std::string_view text) {
    const std::size_t n = static_cast<std::size_t>(window_width() - 1);
    Bounded<255> line(text);
    // An odd blank goes to the right: 26 characters in a window 60 wide get 16 blanks before and
    // 17 after. Text of 59 or more is written uncut.
    while (line.size() < n) {
        line.append(' ');
        if (line.size() < n) line.prepend(' ');
    }
    con::move_cursor(row, 1);
    con::write_text(text.size() >= n ? text : line.view(), false);
}

void REVERSE() { con::set_colours(WINBACK, WINTEXT); }
void FIX() { con::set_colours(WINTEXT, WINBACK); }

void DRAWMENU(int count) {
    // The previous call left both colours at WINTEXT, which would hide the entries.
    FIX();
    for (int k = 1; k <= count; ++k) {
        if (k == MC) REVERSE();
        write_titled(k, 1, MENUSTR[k], MENUTEXT[k]);
        FIX();
    }
    // A cell in the bar's own colours under the cursor, which rests there.
    con::set_colours(WINTEXT, WINTEXT);
    write_at(MC, 1, std::string_view("\0", 1));
    con::move_cursor(MC, 1);
}

int PAGETURN = 0;

void MENU(int x, int y, int w, int count, bool pages) {
    PAGETURN = 0;
    U = kNoKey;
    WHOLEBOX(x, y, w, count);
    DRAWMENU(count);
    do {
        U = upcase(con::read_key());
        if (U == 27) {
            U = 13;
            MC = static_cast<std::int16_t>(count);
        }
        // An extended key comes as 0 and then its code, which must be read here or the next pass
        // would take it for a typed key.
        if (U == 0) {
            U = upcase(con::read_key());
            if (U == 72) --MC;
            if (U == 80) ++MC;
            if (pages && (U == 73 || U == 75)) PAGETURN = -1;
            if (pages && (U == 81 || U == 77)) PAGETURN = 1;
            // A page turn ends the loop as Enter does, so the caller tells them apart by PAGETURN.
            if (PAGETURN != 0) U = 13;
            // The bar wraps: with 5 entries, Down from 5 gives 6, then 1; Up from 1 gives 0, then
            // 5.
            if (MC > count) MC = 1;
            if (MC < 1) MC = static_cast<std::int16_t>(count);
        }
        PINK();
        DRAWMENU(count);
    } while (U != 13);
    set_window(1, 1, 80, 25);
    con::set_colours(MAINTEXT, MAINBACK);
}

}  // namespace vermo
