// The write and scroll rules of the text screen.
#include <gtest/gtest.h>

#include <string>

#include "console/screen/text_screen.h"

using con::TextScreen;

namespace {

// Coordinates here are those of the whole screen, 1-based, even when a window is set; move_cursor
// in the tests below counts from the window's corner instead. The cast to char is enough because
// the tests write plain ASCII.
std::string row_text(const TextScreen& s, int row, int col = 1, int len = 80) {
    std::string out;
    for (int c = col; c < col + len; ++c) out += static_cast<char>(s.at(row, c).ch);
    return out;
}

// Marks every row with its number so that scrolling shows.
void number_rows(TextScreen& s) {
    // No line break is asked for, since one on row 24 or 25 would scroll the rows already marked.
    // The text starts in column 1 and is four characters long up to row 9, five from row 10.
    for (int r = 1; r <= 25; ++r) {
        s.move_cursor(r, 1);
        s.write_text("row" + std::to_string(r), false);
    }
}

}  // namespace

TEST(TextScreen, ColoursAndBlink) {
    struct Case { int fg, bg, fg_seen, bg_seen; bool blink; };
    // A foreground of 16 to 31 is the colour less 16 with blink on, so 31 is seen as 15 blinking.
    // The background keeps its low three bits: 15 becomes 7, 9 becomes 1 and 8 becomes 0.
    const Case cases[] = {
        {14, 3, 14, 3, false}, {15, 15, 15, 7, false}, {16, 1, 0, 1, true},
        {31, 9, 15, 1, true},  {0, 8, 0, 0, false},
    };
    for (const Case& c : cases) {
        TextScreen s;
        s.set_colours(c.fg, c.bg);
        s.write_text("x", false);
        const auto& cell = s.at(1, 1);
        EXPECT_EQ(cell.fg(), c.fg_seen) << c.fg << "/" << c.bg;
        EXPECT_EQ(cell.bg(), c.bg_seen) << c.fg << "/" << c.bg;
        EXPECT_EQ(cell.blink(), c.blink) << c.fg << "/" << c.bg;
    }
    TextScreen s;
    s.set_colours(1, 2, 4);
    s.set_colours(3, 4);
    EXPECT_EQ(s.border(), 4) << "a missing border argument keeps the border";
}

TEST(TextScreen, MoveCursorOutsideIsIgnored) {
    struct Case { bool window; int row, col, want_row, want_col; };
    const Case cases[] = {
        {false, 25, 80, 25, 80}, {false, 0, 5, 3, 3}, {false, 26, 1, 3, 3}, {false, 4, 81, 3, 3},
        {true, 1, 1, 1, 1},      {true, 4, 21, 4, 21}, {true, 5, 1, 3, 3},  {true, 1, 22, 3, 3},
    };
    for (const Case& c : cases) {
        TextScreen s;
        if (c.window) s.set_window(10, 5, 30, 8);   // 21 columns, 4 rows
        // A known place inside both the screen and the window, so that an ignored move shows as
        // the cursor still at 3,3.
        s.move_cursor(3, 3);
        s.move_cursor(c.row, c.col);
        EXPECT_EQ(s.cursor_row(), c.want_row) << c.window << " " << c.row << "," << c.col;
        EXPECT_EQ(s.cursor_col(), c.want_col) << c.window << " " << c.row << "," << c.col;
    }
}

TEST(TextScreen, LastColumnThenLineBreak) {
    // Region: column 80 leaves the wrap pending, the line break advances once.
    TextScreen region;
    region.move_cursor(5, 71);
    region.write_text("0123456789", true);
    EXPECT_EQ(region.cursor_row(), 6);
    EXPECT_EQ(region.cursor_col(), 1);
    // Window: the last column moves on at once, so the line break makes two.
    TextScreen window;
    window.set_window(1, 1, 80, 24);
    window.move_cursor(5, 71);
    window.write_text("0123456789", true);
    EXPECT_EQ(window.cursor_row(), 7);
    // Text past the right edge goes on at the next row.
    TextScreen wrap;
    wrap.move_cursor(2, 79);
    // "b" fills column 80 and leaves the wrap pending; it is carried out when "c" comes, so "cd"
    // lands in columns 1 and 2 of row 3.
    wrap.write_text("abcd", false);
    EXPECT_EQ(row_text(wrap, 2, 79, 2), "ab");
    EXPECT_EQ(row_text(wrap, 3, 1, 2), "cd");
}

TEST(TextScreen, LineBreakScrolling) {
    struct Case {
        const char* name;
        int top, bottom;      // scroll region
        int at_row;           // where the line break happens
        int want_cursor;
        int row_now_1;        // which original row shows on screen row 1 afterwards
        int row_now_top;      // ... on the region's top row
        bool row25_kept;
    };
    // A break on the region's bottom row scrolls the region and leaves the cursor there: with 5 to
    // 10, row 5 then shows row6 while row 1 stays. A break on row 25 below the default region
    // scrolls that region too and brings the cursor up to 24. Higher up, only the cursor moves.
    const Case cases[] = {
        {"bottom of default region", 1, 24, 24, 24, 2, 2, true},
        {"row 25 below the region", 1, 24, 25, 24, 2, 2, true},
        {"bottom of a small region", 5, 10, 10, 10, 1, 6, true},
        {"above the bottom", 5, 10, 7, 8, 1, 5, true},
        {"whole screen region", 1, 25, 25, 25, 2, 2, false},
    };
    for (const Case& c : cases) {
        TextScreen s;
        number_rows(s);
        s.set_scroll_region(c.top, c.bottom);
        s.move_cursor(c.at_row, 1);
        s.write_text("", true);
        EXPECT_EQ(s.cursor_row(), c.want_cursor) << c.name;
        // Five columns are read, so a one-digit row needs the blank after it: "row2 ".
        EXPECT_EQ(row_text(s, 1, 1, 5), "row" + std::to_string(c.row_now_1) + (c.row_now_1 < 10 ? " " : "")) << c.name;
        std::string top = "row" + std::to_string(c.row_now_top);
        EXPECT_EQ(row_text(s, c.top, 1, static_cast<int>(top.size())), top) << c.name;
        EXPECT_EQ(row_text(s, 25, 1, 5) == "row25", c.row25_kept) << c.name;
    }
}

TEST(TextScreen, WindowScrollsOnlyItsRectangle) {
    TextScreen s;
    number_rows(s);
    s.set_colours(15, 1);
    s.set_window(3, 2, 10, 4);
    // Row 3 of the window is screen row 4, its last, so the line break scrolls. Only columns 3 to
    // 10 move, which is why "w3", the tail of "row3", turns up in row 2.
    s.move_cursor(3, 1);
    s.write_text("", true);
    EXPECT_EQ(row_text(s, 2, 3, 2), "w3") << "columns 3-10 moved up from row 3";
    EXPECT_EQ(row_text(s, 3, 3, 2), "w4");
    EXPECT_EQ(row_text(s, 1, 1, 4), "row1");
    EXPECT_EQ(row_text(s, 4, 3, 8), "        ");
    EXPECT_EQ(s.at(4, 3).bg(), 1) << "the new row takes the current colours";
    EXPECT_EQ(row_text(s, 5, 1, 4), "row5");
    EXPECT_EQ(s.cursor_row(), 3);
}

TEST(TextScreen, WriteNumber) {
    struct Case { long n; const char* text; };
    const Case cases[] = {{0, " 0 "}, {5, " 5 "}, {-12, "-12 "}, {32767, " 32767 "}};
    for (const Case& c : cases) {
        TextScreen s;
        s.write_number(c.n, false);
        // One column more than the text is read, to show that nothing follows the trailing blank.
        // For 5 the text takes three columns and the cursor ends in column 4.
        EXPECT_EQ(row_text(s, 1, 1, static_cast<int>(std::string(c.text).size()) + 1), std::string(c.text) + " ");
        EXPECT_EQ(s.cursor_col(), static_cast<int>(std::string(c.text).size()) + 1);
    }
}

TEST(TextScreen, ClearScreen) {
    struct Case { const char* name; int top, bottom; bool window; int first, last, cursor; };
    // The default region is the exception: row 25 lies outside it but is cleared as well. The
    // cursor goes to the top of what was cleared, counted within the window if there is one, so
    // screen row 3 is reported as 1.
    const Case cases[] = {
        {"default region clears all 25 rows", 1, 24, false, 1, 25, 1},
        {"a region clears its rows", 5, 10, false, 5, 10, 5},
        {"a window clears its rectangle", 0, 0, true, 3, 6, 1},
    };
    for (const Case& c : cases) {
        TextScreen s;
        number_rows(s);
        if (c.window) s.set_window(1, 3, 80, 6);
        else s.set_scroll_region(c.top, c.bottom);
        s.set_colours(7, 4);
        s.clear_screen();
        for (int r = 1; r <= 25; ++r) {
            bool cleared = r >= c.first && r <= c.last;
            EXPECT_EQ(s.at(r, 1).ch == ' ' && s.at(r, 1).bg() == 4, cleared) << c.name << " row " << r;
        }
        EXPECT_EQ(s.cursor_row(), c.cursor) << c.name;
        EXPECT_EQ(s.cursor_col(), 1) << c.name;
    }
}

TEST(TextScreen, ImpossibleWindowOrRegionIsIgnored) {
    // Left, top, right, bottom. In turn: left below 1, right past 80, right before left, bottom
    // above top, bottom past 25.
    const int bad[][4] = {{0, 1, 80, 25}, {1, 1, 81, 25}, {10, 1, 9, 25}, {1, 5, 80, 4}, {1, 1, 80, 26}};
    for (const auto& w : bad) {
        TextScreen s;
        s.set_window(5, 5, 20, 10);
        s.set_window(w[0], w[1], w[2], w[3]);
        // The last cell of the window that must survive: 5 + 6 - 1 gives row 10, 5 + 16 - 1 gives
        // column 20.
        s.move_cursor(6, 16);
        EXPECT_EQ(s.abs_row(), 10) << w[0] << "," << w[1] << "," << w[2] << "," << w[3];
        EXPECT_EQ(s.abs_col(), 20);
    }
    TextScreen s;
    s.set_scroll_region(5, 3);
    s.move_cursor(24, 1);
    s.write_text("", true);
    EXPECT_EQ(s.cursor_row(), 24) << "the default region stays";
}
