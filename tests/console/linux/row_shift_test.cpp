// Finding the band of rows that the terminal can move instead of writing
// them again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/linux/row_shift.h"

namespace {

// Each row is one letter, "." a blank row.  A row costs 10 to write unless it is
// already right (0), or blank over a blank row; the move itself costs 5.
con::RowShift shift_of(const std::string& shown, const std::string& wanted) {
    const int rows = static_cast<int>(wanted.size());
    auto at = [](const std::string& s, int r) { return s[static_cast<std::size_t>(r)]; };
    return con::best_row_shift(
        rows, rows - 1, [&](int r, int from) { return at(wanted, r) == at(shown, from); },
        [&](int r) { return at(wanted, r) == at(shown, r) ? 0L : 10L; },
        [&](int r) { return at(wanted, r) == '.' ? 0L : 10L; }, [](const con::RowShift&) { return 5L; });
}

}  // namespace

TEST(RowShift, FindsTheBandThatMoved) {
    struct Case {
        const char* what;
        std::string shown, wanted;
        int top, bottom, by;
    };
    const std::vector<Case> cases = {
        {"a line down, the status row stays", "abcdeS", "bcdefS", 0, 4, 1},
        {"a line up", "abcdeS", "zabcdS", 0, 4, -1},
        {"a band between fixed rows", "HabcdS", "HbcdeS", 1, 4, 1},
        {"three lines at once", "abcdefgS", "defxyzwS", 0, 5, 3},
        {"three lines back", "abcdefgS", "xyzabcwS", 0, 5, -3},
        {"the whole screen, rows come in at the bottom", "abcdef", "cdefxy", 0, 5, 2},
        {"blank rows come in free", "abcd..", "cd....", 0, 5, 2},
    };
    for (const Case& c : cases) {
        const con::RowShift s = shift_of(c.shown, c.wanted);
        EXPECT_EQ(s.by, c.by) << c.what;
        EXPECT_EQ(s.top, c.top) << c.what;
        EXPECT_EQ(s.bottom, c.bottom) << c.what;
        EXPECT_GT(s.gain, 0) << c.what;
    }
}

TEST(RowShift, NoMoveWhereNoneIsWorthIt) {
    struct Case {
        const char* what;
        std::string shown, wanted;
    };
    const std::vector<Case> cases = {
        {"nothing changed", "abcdeS", "abcdeS"},
        {"every row new", "abcdeS", "vwxyzT"},
        {"a row saved, but one that was right written again", "abcdeS", "bbcdeS"},
        {"blank rows match at any distance, but are right already", "..a..", "..b.."},
        {"a single row of one row", "a", "b"},
    };
    for (const Case& c : cases) {
        const con::RowShift s = shift_of(c.shown, c.wanted);
        EXPECT_EQ(s.by, 0) << c.what << ": moved " << s.top << ".." << s.bottom << " by " << s.by;
    }
}

TEST(RowShift, TakesTheMoveThatSavesMost) {
    // Moved up a row, four rows are right; moved down a row, one.
    const con::RowShift s = shift_of("abcdefS", "bcdedfS");
    EXPECT_EQ(s.by, 1);
    EXPECT_EQ(s.top, 0);
}
