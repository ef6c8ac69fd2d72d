// The chapter menu screen, its moving bar, the ends of the program, and the
// sound effects.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/book_fixture.h"
#include "console/console.h"
#include "reader/config.h"
#include "reader/menumake.h"

namespace {

using book::Config;
using book::row;
using book::repeat;

Config chapters(int n, const std::string& sound = "no sound") {
    Config c;
    c.sound = sound;
    for (int i = 1; i <= n; ++i) {
        c.chapters.push_back("Chapter " + std::to_string(i));
        c.files.push_back("c" + std::to_string(i) + ".txt");
    }
    return c;
}

// The row of the selected entry, drawn WINBACK on WINTEXT, looked for in
// the given column.
int bar_row(const con::Snapshot& s, int col) {
    int found = 0;
    for (int r = 1; r <= 25; ++r)
        if (s.cell(r, col).attr == 0x71) found = found ? -1 : r;
    return found;
}

TEST(MenuScreen, TitleBoxFrameShadowAndTitles) {
    struct Case {
        std::vector<std::string> titles;
        int left, right;                      // the frame's columns
        std::string row5, row6;               // first two title lines as shown
    };
    const std::string w34(34, 'W');
    const std::vector<Case> cases = {
        {{"ab"}, 18, 25, " ab ", "    "},
        {{w34, "x"}, 3, 40, w34, std::string(16, ' ') + "x" + std::string(17, ' ')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left);
        book::Folder f;
        Config cfg = chapters(1);
        cfg.titles = c.titles;
        f.write("BOOK.CFG", cfg.text());
        const con::Snapshot s = book::run(f, "").last();
        const int inner = c.right - c.left - 1;
        EXPECT_EQ(s.text(3, c.left, inner + 2), "╔" + repeat("═", inner) + "╗");
        for (int r = 4; r <= 10; ++r) {
            EXPECT_EQ(s.text(r, c.left, 1), "║") << r;
            EXPECT_EQ(s.text(r, c.right, 1), "║") << r;
        }
        EXPECT_EQ(s.text(11, c.left, inner + 2), "╚" + repeat("═", inner) + "╝");
        for (int r = 4; r <= 12; ++r) EXPECT_EQ(s.text(r, c.left - 1, 1), "█") << r;
        EXPECT_EQ(s.text(12, c.left - 1, inner + 2), repeat("█", inner + 2));
        EXPECT_EQ(s.text(12, c.right, 1), " ");
        EXPECT_EQ(s.cell(12, c.right).attr, 0x70);   // beyond the shadow: the menu screen
        EXPECT_EQ(s.cell(12, c.left).attr, 0x10);    // shadow: black on blue
        EXPECT_EQ(s.cell(3, c.left).attr, 0x1a);     // frame: BORDER on WINBACK
        EXPECT_EQ(s.text(4, c.left + 1, inner), std::string(static_cast<std::size_t>(inner), ' '));
        EXPECT_EQ(s.text(5, c.left + 2, static_cast<int>(c.row5.size())), c.row5);
        EXPECT_EQ(s.text(6, c.left + 2, static_cast<int>(c.row6.size())), c.row6);
        EXPECT_EQ(s.cell(5, c.left + 2).attr, 0x1f);
    }
}

TEST(MenuScreen, InstructionFrame) {
    book::Folder f;
    f.write("BOOK.CFG", chapters(2).text());
    const con::Snapshot s = book::run(f, "").last();
    EXPECT_EQ(row(s, 21), "  ╔" + repeat("═", 35) + "╗");
    EXPECT_EQ(row(s, 22), "  ║ Use arrow keys to select chapter, ║");
    EXPECT_EQ(row(s, 23), "  ║   then press the [Enter] key.     ║");
    EXPECT_EQ(row(s, 24), "  ╚" + repeat("═", 35) + "╝");
    EXPECT_EQ(s.cell(22, 5).attr, 0x70);
    EXPECT_EQ(row(s, 25), "");
}

// The menu box: its rows from the number of chapters, its columns from the
// longest title.
TEST(MenuScreen, MenuBoxPlacement) {
    struct Case {
        int chapters;
        int title_length;   // 0: "Chapter n"
        int top, left, right;
    };
    const std::vector<Case> cases = {
        {18, 0, 3, 55, 68},   // "Chapter 18": 10 characters
        {19, 0, 2, 55, 68},
        {20, 0, 2, 55, 68},
        {1, 35, 3, 42, 80},   // the widest that fits in the right half
        {1, 50, 3, 27, 80},   // wider: as far right as the screen allows
        {1, 68, 3, 9, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.chapters << " chapters, titles of " << c.title_length);
        book::Folder f;
        Config cfg = chapters(c.chapters);
        if (c.title_length) cfg.chapters[0] = std::string(static_cast<std::size_t>(c.title_length), 'T');
        f.write("BOOK.CFG", cfg.text());
        const con::Snapshot s = book::run(f, "").last();
        const int bottom = c.top + c.chapters + 2;   // chapters and QUIT inside
        EXPECT_EQ(s.text(c.top, c.left, 1), "╔");
        EXPECT_EQ(s.text(c.top, c.right, 1), "╗");
        EXPECT_EQ(s.text(bottom, c.left, 1), "╚");
        EXPECT_EQ(s.text(bottom, c.right, 1), "╝");
        EXPECT_EQ(s.text(bottom + 1, c.left - 1, c.right - c.left + 1), repeat("█", c.right - c.left + 1));
        EXPECT_EQ(s.text(bottom - 1, c.left + 2, 4), "QUIT");
        const std::string first = c.title_length ? std::string(static_cast<std::size_t>(c.title_length), 'T')
                                                 : std::string("Chapter 1");
        EXPECT_EQ(s.text(c.top + 1, c.left + 2, static_cast<int>(first.size())), first);
        EXPECT_EQ(bar_row(s, c.left + 2), c.top + 1);
        EXPECT_EQ(s.cell(c.top + 1, c.left + 1).ch, 0);   // the cell the cursor rests on
        EXPECT_EQ(s.cursor_row, c.top + 1);
        EXPECT_EQ(s.cursor_col, c.left + 1);
    }
}

TEST(MenuBar, MovesAndWrapsAtBothEnds) {
    struct Case {
        const char* keys;
        int selected;   // entry
    };
    const std::vector<Case> cases = {
        {"Down", 2},
        {"Down Down", 3},        // QUIT
        {"Down Down Down", 1},   // from QUIT to the first
        {"Up", 3},               // from the first to QUIT
        {"Up Up", 2},
        {"Byte-0 \"h\"", 3},     // the byte after a NUL is up-cased: "H" = Up
        {"Byte-0 \"p\"", 2},     // "P" = Down
        {"\"h\" \"p\" Right PgDn Space", 1},   // other keys only click and redraw
    };
    book::Folder f;
    f.write("BOOK.CFG", chapters(2).text());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        con::VirtualResult r = book::run(f, c.keys);
        EXPECT_EQ(r.exit_code, 124);
        EXPECT_EQ(vermo::MC, c.selected);
        EXPECT_EQ(bar_row(r.last(), 57), 3 + c.selected);
    }
}

TEST(MenuBar, QuitAndEscEndTheProgram) {
    for (const char* keys : {"Down Esc", "Down Down Enter", "Esc"}) {
        SCOPED_TRACE(keys);
        book::Folder f;
        f.write("BOOK.CFG", chapters(2).text());
        con::VirtualResult r = book::run(f, keys);
        EXPECT_TRUE(r.ended);
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_EQ(r.parting_line, "");   // nothing to report after an orderly end
        EXPECT_EQ(vermo::MC, 3);   // Esc chooses QUIT
        const con::Snapshot& s = r.last();
        EXPECT_EQ(s.screen_text(), repeat(std::string(80, ' ') + "\n", 25));
        EXPECT_EQ(s.cell(1, 1).attr, 0x0f);
        EXPECT_EQ(s.cell(25, 80).attr, 0x0f);
    }
    // No chapters: QUIT alone.
    book::Folder f;
    f.write("BOOK.CFG", "");
    con::VirtualResult r = book::run(f, "Enter");
    EXPECT_TRUE(r.ended);
    EXPECT_EQ(r.exit_code, 0);
}

TEST(MenuBar, ReturnsOnTheChapterReadLast) {
    book::Folder f;
    f.write("BOOK.CFG", chapters(3).text());
    f.write("c2.txt", "two\n");
    con::VirtualResult r = book::run(f, "Down Enter shot Esc shot");
    ASSERT_EQ(r.shots.size(), 3u);
    EXPECT_EQ(row(r.shots[0], 1), "two");
    EXPECT_EQ(bar_row(r.shots[1], 57), 5);
    EXPECT_EQ(r.shots[1].text(5, 57, 9), "Chapter 2");
}

TEST(MenuMake, CenteredTextAndTextWindow) {
    con::VirtualResult r = con::run_virtual(
        [] {
            vermo::WINTEXT = 15;
            vermo::WINBACK = 1;
            vermo::set_window(11, 5, 70, 10);   // 60 columns
            vermo::CENTERTEXT(2, std::string(25, 'c'));
            vermo::CENTERTEXT(3, std::string(59, 'w'));   // width less one: unchanged
            vermo::CENTERTEXT(4, "ab");
            vermo::TEXTWINDOW(20, 12, 10, 3);   // inside of a box at (20, 12): columns 22-31, rows 13-15
            con::write_text("0123456789X", false);
        },
        {});
    const con::Snapshot& s = r.last();
    EXPECT_EQ(s.text(6, 11, 60), std::string(17, ' ') + std::string(25, 'c') + std::string(18, ' '));
    EXPECT_EQ(s.text(6, 11, 1), " ");
    EXPECT_EQ(s.text(6, 28, 1), "c");
    EXPECT_EQ(s.text(7, 11, 59), std::string(59, 'w'));
    // 57 blanks to add: 28 in front, 29 behind.
    EXPECT_EQ(s.text(8, 11, 60), std::string(28, ' ') + "ab" + std::string(30, ' '));
    EXPECT_EQ(s.text(13, 22, 10), "0123456789");
    EXPECT_EQ(s.text(14, 22, 1), "X");
}

// ---- sound effects ---------------------------------------------------------

// The generator's changes as (Hz, milliseconds until the next change).
std::vector<std::pair<unsigned, long>> steps(const con::VirtualResult& r, std::size_t from, std::size_t count) {
    std::vector<std::pair<unsigned, long>> out;
    for (std::size_t i = from; i < from + count && i < r.tones.size(); ++i) {
        con::Time next = i + 1 < r.tones.size() ? r.tones[i + 1].at : r.end_time;
        out.emplace_back(r.tones[i].hz, static_cast<long>((next - r.tones[i].at) / con::kUnitsPerMs));
    }
    return out;
}

std::vector<std::pair<unsigned, long>> sweep(int from, int to, long ms) {
    std::vector<std::pair<unsigned, long>> out;
    for (int n = from;; n += from <= to ? 1 : -1) {
        out.emplace_back(100u * static_cast<unsigned>(n), ms);
        if (n == to) break;
    }
    return out;
}

template <typename T>
T joined(std::initializer_list<T> parts) {
    T out;
    for (const T& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(SoundEffects, RisingSweepClickAndFallingSweep) {
    book::Folder f;
    f.write("BOOK.CFG", chapters(1, "").text());
    con::VirtualResult r = book::run(f, "+1000 Esc");
    const auto up = joined({sweep(1, 9, 5), sweep(10, 20, 3), sweep(21, 50, 2), sweep(51, 60, 3)});
    ASSERT_GE(r.tones.size(), 61u + 12u + 61u);
    EXPECT_EQ(steps(r, 0, 60), up);
    EXPECT_EQ(r.tones[60].hz, 0u);
    EXPECT_EQ(r.tones[0].at, 0u);   // the rise is the first thing the program does
    // The click: ten tones at once, 3 ms, then 50 Hz for 20 ms.
    std::vector<std::pair<unsigned, long>> click;
    for (unsigned hz = 300; hz < 3000; hz += 300) click.emplace_back(hz, 0);
    click.emplace_back(3000, 3);
    click.emplace_back(50, 20);
    EXPECT_EQ(steps(r, 61, 11), click);
    EXPECT_EQ(r.tones[72].hz, 0u);
    const auto down = joined({sweep(60, 51, 3), sweep(50, 21, 2), sweep(20, 10, 3), sweep(9, 1, 2)});
    EXPECT_EQ(steps(r, 73, 60), down);
    EXPECT_EQ(r.tones[133].hz, 0u);
    EXPECT_EQ(r.tones.size(), 134u);
}

TEST(SoundEffects, TwinkleAndSilenceWithNoSound) {
    book::Folder f;
    Config cfg = chapters(1, "");
    f.write("BOOK.CFG", cfg.text());
    f.write("c1.txt", "short\n");
    con::VirtualResult r = book::run(f, "+1000 Enter");
    // After the rise and the click: the twinkle as the view starts.
    const std::vector<std::pair<unsigned, long>> twinkle = {{1000, 80}, {2000, 80}, {4000, 80}};
    ASSERT_GE(r.tones.size(), 73u + 4u);
    EXPECT_EQ(steps(r, 73, 3), twinkle);
    EXPECT_EQ(r.tones[76].hz, 0u);

    cfg.sound = "no sound";
    f.write("BOOK.CFG", cfg.text());
    f.write("c1.txt", book::numbered(30));   // long enough for the early first page
    r = book::run(f, "Enter Down Esc Esc");
    EXPECT_TRUE(r.ended);
    EXPECT_TRUE(r.tones.empty());
}

}  // namespace
