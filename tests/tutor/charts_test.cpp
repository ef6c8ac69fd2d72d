// Chord charts, the fretboard and the figure.
#include <gtest/gtest.h>

#include "console/console.h"
#include "tests/support/tutor_test_support.h"
#include "tutor/charts.h"
#include "tutor/furniture.h"

using namespace tutor;
using tutor_test::blank_span;
using tutor_test::colours;
using tutor_test::run;

namespace {

void cyan_screen() {
    con::set_colours(0, 3);
    con::clear_screen();
}

}  // namespace

TEST(ChordGrid, SevenRowsInTheCurrentColours) {
    auto r = run([] {
        cyan_screen();
        con::set_colours(15, 1);
        draw_chord_grid(8, 30);
        write_at(1, 1, "x");
    });
    const con::Snapshot& s = r.last();
    EXPECT_EQ(s.text(8, 30, 12), "╒═╤═╤═╤═╤═╕ ");
    for (int row : {9, 11, 13}) EXPECT_EQ(s.text(row, 30, 12), "│ │ │ │ │ │ ") << row;
    for (int row : {10, 12}) EXPECT_EQ(s.text(row, 30, 12), "├─┼─┼─┼─┼─┤ ") << row;
    EXPECT_EQ(s.text(14, 30, 12), "└─┴─┴─┴─┴─┘ ");
    EXPECT_EQ(colours(s, 8, 30), "15/1");
    EXPECT_EQ(colours(s, 9, 41), "15/1");   // the string lines' trailing blank
    EXPECT_EQ(colours(s, 8, 41), "0/3");    // the nut line has none
    EXPECT_TRUE(blank_span(s, 7, 30, 12, 0, 3));
    EXPECT_TRUE(blank_span(s, 15, 30, 12, 0, 3));
    EXPECT_EQ(colours(s, 1, 1), "15/1");    // colours left as found
}

TEST(Fretboard, NutThenSevenFretSpacesAndNoBottomLine) {
    auto r = run([] {
        cyan_screen();
        draw_fretboard(3, 15);
    });
    const con::Snapshot& s = r.last();
    EXPECT_EQ(s.text(3, 15, 11), "╒═╤═╤═╤═╤═╕");
    for (int row = 4; row <= 16; ++row)
        EXPECT_EQ(s.text(row, 15, 12), row % 2 ? "├─┼─┼─┼─┼─┤ " : "│ │ │ │ │ │ ") << row;
    EXPECT_TRUE(blank_span(s, 17, 15, 12, 0, 3));
}

struct Mark {
    int row_offset, col_offset;   // of the mark's first cell from the chart's corner
    char finger;
};

struct ChordCase {
    const char* name;
    void (*draw)(int, int);
    const char* label;
    Mark marks[3];
};

void PrintTo(const ChordCase& c, std::ostream* os) { *os << c.name; }

class ChordMarks : public ::testing::TestWithParam<ChordCase> {};

// The name stands yellow on blue over the chart; each mark is blank, finger,
// blank in brown on white, its digit over the string line.
TEST_P(ChordMarks, NameAndFingerMarksOverTheChart) {
    const ChordCase& c = GetParam();
    constexpr int R = 9, C = 30;
    auto r = run([&] {
        cyan_screen();
        draw_chord_grid(R, C);
        c.draw(R, C);
        write_at(1, 1, "x");
    });
    const con::Snapshot& s = r.last();
    EXPECT_EQ(s.text(R - 1, C + 1, 9), c.label);
    EXPECT_EQ(colours(s, R - 1, C + 1), "14/1");
    EXPECT_EQ(colours(s, R - 1, C + 9), "14/1");
    EXPECT_EQ(colours(s, R - 1, C + 10), "0/3");
    for (const Mark& m : c.marks) {
        const int row = R + m.row_offset, col = C + m.col_offset;
        EXPECT_EQ(s.text(row, col, 3), std::string(" ") + m.finger + " ") << row << "," << col;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(colours(s, row, col + i), "6/7") << row << "," << col + i;
    }
    // Unmarked fret spaces keep the chart's lines.
    int unmarked_string_cells = 0;
    for (int row : {R + 1, R + 3, R + 5})
        for (int col = C; col <= C + 10; col += 2)
            if (s.text(row, col, 1) == "│") ++unmarked_string_cells;
    EXPECT_EQ(unmarked_string_cells, 18 - 3);
    EXPECT_EQ(colours(s, 1, 1), "6/7");   // left at 6 on 15
}

INSTANTIATE_TEST_SUITE_P(
    Chords, ChordMarks,
    ::testing::Values(
        ChordCase{"C", draw_c_major, " C major ", {{3, 3, '2'}, {5, 1, '3'}, {1, 7, '1'}}},
        ChordCase{"D", draw_d_major, " D major ", {{3, 9, '2'}, {5, 7, '3'}, {3, 5, '1'}}},
        // String 6 is the chart's first column: its mark begins one column left.
        ChordCase{"G", draw_g_major, " G major ", {{3, 1, '1'}, {5, -1, '2'}, {5, 9, '3'}}},
        ChordCase{"G_left", draw_g_major_left, " G major ", {{3, 7, '1'}, {5, -1, '3'}, {5, 9, '2'}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChordMarks, WithoutAChartOnlyTheNameAndMarksAppear) {
    auto r = run([] {
        cyan_screen();
        draw_g_major(5, 5);
    });
    const con::Snapshot& s = r.last();
    int drawn = 0;
    for (int row = 1; row <= 25; ++row)
        for (int col = 1; col <= 80; ++col)
            if (s.cell(row, col).bg() != 3) ++drawn;
    EXPECT_EQ(drawn, 9 + 3 * 3);
    EXPECT_EQ(s.text(10, 4, 3), " 2 ");
}

// The figure drawn at (2, 6) on cyan: face, body, buttons, legs and feet.
TEST(Figure, OneFrame) {
    auto r = run([] {
        cyan_screen();
        draw_figure(2, 6, FigureGround::Cyan);
        write_at(25, 1, "x", false);
    });
    const con::Snapshot& s = r.last();
    EXPECT_EQ(s.cell(2, 6).ch, 2);
    EXPECT_EQ(colours(s, 2, 6), "12/1");
    EXPECT_EQ(s.text(3, 5, 3), " │ ");
    EXPECT_EQ(s.text(4, 5, 3), " : ");
    EXPECT_EQ(colours(s, 3, 5), "7/1");
    EXPECT_EQ(colours(s, 4, 7), "7/1");
    for (int row : {5, 6}) {
        EXPECT_EQ(s.text(row, 5, 3), "▐│▌") << row;
        EXPECT_EQ(colours(s, row, 5), "1/3");
        EXPECT_EQ(colours(s, row, 6), "7/1");
        EXPECT_EQ(colours(s, row, 7), "1/3");
    }
    EXPECT_EQ(s.text(7, 5, 3), "▀ ▀");
    EXPECT_EQ(colours(s, 7, 5), "1/3");
    EXPECT_EQ(colours(s, 25, 1), "0/3");   // left at black on the ground
}

struct MoveCase {
    const char* name;
    int from, to, col;
    FigureGround ground;
};

void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class FigureMove : public ::testing::TestWithParam<MoveCase> {};

// After a climb or a fall only the last frame is visible: every cell of the
// figure's columns outside that frame is a blank in the ground colour.
TEST_P(FigureMove, LeavesNoTrail) {
    const MoveCase& m = GetParam();
    const int g = static_cast<int>(m.ground);
    auto r = run([&] {
        con::set_colours(7, g);
        con::clear_screen();
        move_figure(m.from, m.to, m.col, m.ground);
    });
    const con::Snapshot& s = r.last();
    EXPECT_EQ(s.cell(m.to, m.col).ch, 2);
    for (int row = 1; row <= 25; ++row) {
        if (row >= m.to && row <= m.to + 5) continue;   // the figure itself
        for (int col = m.col - 2; col <= m.col + 2; ++col) {
            const con::Cell& c = s.cell(row, col);
            EXPECT_TRUE(c.ch == ' ' && c.bg() == g) << row << "," << col;
        }
    }
    for (int row = m.to; row <= m.to + 5; ++row) {
        EXPECT_TRUE(blank_span(s, row, m.col - 2, 1, 0, g)) << row;
        EXPECT_TRUE(blank_span(s, row, m.col + 2, 1, 0, g)) << row;
    }
}

INSTANTIATE_TEST_SUITE_P(Moves, FigureMove,
                         ::testing::Values(MoveCase{"climb_cyan", 16, 2, 6, FigureGround::Cyan},
                                           MoveCase{"climb_black", 16, 2, 4, FigureGround::Black},
                                           MoveCase{"fall_black", 2, 16, 44, FigureGround::Black}),
                         [](const auto& info) { return std::string(info.param.name); });
