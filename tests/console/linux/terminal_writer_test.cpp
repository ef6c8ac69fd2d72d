// The cell writer on a table of terminal types and sizes: what it sends for
// a page, the page moved by lines either way and a page cleared in a colour,
// replayed on a model of each type's terminal, shows every cell as wanted,
// with nothing sent that the type does not know, no scroll of the whole
// screen (a type without `xenl` scrolls when its last cell is written) and
// no scroll region left set.
#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "console/linux/terminal_glyphs.h"
#include "console/linux/terminal_writer.h"
#include "console/screen/box_lines.h"
#include "tests/console/linux/model_terminal.h"

#include "console/linux/terminal_curses.h"

namespace {

struct Look {
    char32_t ch;
    con::CellLook look;
};

// Line i of a chapter: text in one of the colours on a background, after a
// margin, with a coloured stretch of blanks at its end.
Look chapter_cell(int i, int col, int cols) {
    const std::string text = "Line " + std::to_string(i) + " of the chapter, in colour " + std::to_string(i % 16);
    const auto fg = static_cast<std::int8_t>(i % 16), bg = static_cast<std::int8_t>(i % 5 == 0 ? 1 : 7);
    const int start = 4 + i % 3;
    if (col >= start && col < start + static_cast<int>(text.size()))
        return {static_cast<char32_t>(text[static_cast<std::size_t>(col - start)]),
                {fg, bg, i % 4 == 0, false, i % 3 == 1}};
    if (col >= cols - 10) return {U' ', {fg, 4, false, false, i % 6 == 1 && col < cols - 5}};
    return {U' ', {-1, bg, false, false}};
}

// The bottom row: a bar in white on blue, to the last cell, which holds a
// character; its marks move with the page.
Look bar_cell(int col, int cols, int top) {
    return {col == cols - 1 ? U'#' : (col % 7 == top % 7 ? U'\u2502' : U' '), {15, 4, false, col == 0}};
}

class WriterOnType : public testing::Test {
protected:
    // The writer's bytes, sent to `out`, are read back from a file of their own.
    void SetUp() override { sink_ = memfd_create("writer-output", MFD_CLOEXEC); }
    void TearDown() override {
        if (cur_term != nullptr) del_curterm(cur_term);
        close(sink_);
    }
    std::string sent(const std::function<void()>& writes) {
        std::fflush(stdout);
        const int saved = dup(STDOUT_FILENO);
        dup2(sink_, STDOUT_FILENO);
        writes();
        dup2(saved, STDOUT_FILENO);
        close(saved);
        std::string bytes(static_cast<std::size_t>(lseek(sink_, 0, SEEK_END)), '\0');
        if (pread(sink_, bytes.data(), bytes.size(), 0) < 0) bytes.clear();
        if (ftruncate(sink_, 0) != 0) bytes.clear();
        lseek(sink_, 0, SEEK_SET);
        return bytes;
    }
    int sink_ = -1;
};

// What the writer keeps of a look on a terminal of these powers.
con::CellLook shown_look(con::CellLook look, bool colours) {
    if (!colours) look.fg = look.bg = -1;
    // Eight colours: the bright ones as bold, as the platform sends them.
    if (colours && tigetnum("colors") < 16 && look.fg >= 8) look.fg = static_cast<std::int8_t>(look.fg & 7), look.bold = true;
    if (colours && tigetnum("colors") < 16 && look.bg >= 8) look.bg = static_cast<std::int8_t>(look.bg & 7);
    if (tigetstr("bold") == nullptr || tigetstr("bold") == reinterpret_cast<char*>(-1)) look.bold = false;
    if (tigetstr("rev") == nullptr || tigetstr("rev") == reinterpret_cast<char*>(-1)) look.rev = false;
    if (tigetstr("smul") == nullptr || tigetstr("smul") == reinterpret_cast<char*>(-1)) look.underline = false;
    return look;
}

// The cell differs from what was wanted (a blank by its background alone).
std::string differs(const model::Cell& got, const Look& want) {
    const con::CellLook& w = want.look;
    bool same = got.rev == w.rev && got.underline == w.underline;
    if (want.ch == U' ' && !w.rev && !w.underline) same = same && got.bg == w.bg;
    else same = same && got.ch == want.ch && got.fg == w.fg && (w.rev || got.bg == w.bg) && got.bold == w.bold;
    if (same) return "";
    return "got '" + std::to_string(got.ch) + "' " + std::to_string(got.fg) + "/" + std::to_string(got.bg) +
           (got.bold ? " bold" : "") + (got.rev ? " rev" : "") + (got.underline ? " underlined" : "") + ", wanted '" + std::to_string(want.ch) + "' " +
           std::to_string(w.fg) + "/" + std::to_string(w.bg) + (w.bold ? " bold" : "") + (w.rev ? " rev" : "") + (w.underline ? " underlined" : "");
}

bool has(const char* name) {
    const char* s = tigetstr(name);
    return s != nullptr && s != reinterpret_cast<char*>(-1);
}

TEST_F(WriterOnType, EveryCellIsShownOnEveryTypeAndSize) {
    const char* types[] = {"xterm-256color", "xterm", "screen", "linux", "vt100", "ansi", "pcansi", "sun",
                           "rxvt-unicode", "xterm-mono"};
    const std::pair<int, int> sizes[] = {{25, 80}, {30, 100}, {43, 132}};
    for (const char* type : types) {
        int err = 0;
        if (cur_term != nullptr) del_curterm(cur_term);
        if (setupterm(type, STDOUT_FILENO, &err) != OK) {
            std::printf("skipped: no terminfo entry for %s\n", type);
            continue;
        }
        const bool wraps_at_once = tigetflag("am") > 0 && tigetflag("xenl") <= 0;
        // Only a blank can be put in the corner of a terminal that scrolls
        // when it is written and can neither leave its margin nor insert.
        const bool corner_left = wraps_at_once && !has("rmam") && !has("ich1") && !has("ich") && !has("smir");
        // A terminal of a type without bce may erase in colour after all (as
        // tmux does under TERM=screen): the writer must not count on either.
        const bool bce = tigetflag("bce") > 0;
        for (bool erases_in_colour : {bce, true}) {
            SCOPED_TRACE(erases_in_colour == bce ? "" : "erasing in colour without bce");
            for (auto [rows, cols] : sizes) {
                SCOPED_TRACE(std::string(type) + " " + std::to_string(cols) + "x" + std::to_string(rows));
                con::TermWriter w(true);
                w.resize(rows, cols);
                model::Terminal term(rows, cols, tigetflag("am") > 0, tigetflag("xenl") > 0, erases_in_colour);
                // A page at line `top`, the bar under it; each frame is checked cell by cell.
                auto frame = [&](int top, const char* what) {
                    SCOPED_TRACE(what);
                    std::vector<Look> want;
                    for (int r = 0; r < rows; ++r) {
                        for (int c = 0; c < cols; ++c) {
                            Look l = r == rows - 1 ? bar_cell(c, cols, top) : chapter_cell(top + r, c, cols);
                            l.look = shown_look(l.look, w.has_colours());
                            want.push_back(l);
                            w.put(r, c, l.ch, l.look);
                        }
                    }
                    const std::string bytes = sent([&] { w.flush(0, 0); });
                    term.feed(bytes);
                    EXPECT_EQ(term.trouble(), "");
                    EXPECT_EQ(term.scrolled(), 0) << "the whole screen scrolled";
                    int wrong = 0;
                    for (int r = 0; r < rows; ++r) {
                        for (int c = 0; c < cols; ++c) {
                            if (corner_left && r == rows - 1 && c == cols - 1) continue;
                            const std::string d = differs(term.at(r, c), want[static_cast<std::size_t>(r * cols + c)]);
                            if (!d.empty() && wrong++ < 3) ADD_FAILURE() << "row " << r << " col " << c << ": " << d;
                        }
                    }
                    EXPECT_EQ(wrong, 0);
                    return bytes.size();
                };
                term.feed(sent([&] { w.clear({}); }));
                frame(0, "the first page");
                frame(1, "a line down");
                frame(4, "three lines down");
                frame(3, "a line up");
                frame(30, "another page");
                term.feed(sent([&] { w.clear(shown_look({7, 1, false, false}, w.has_colours())); }));
                frame(31, "after a clear in colour");
                // The region kept for moves goes when the terminal is handed back.
                term.feed(sent([&] { w.reset_attributes(); }));
                EXPECT_TRUE(term.whole_region()) << "a scroll region was left set";
            }
            if (bce) break;
        }
    }
}

// On a terminal that takes 24-bit colour each of the sixteen is sent as the
// PC's own value: brown (the terminal's yellow, 3) as AA5500, light grey as
// AAAAAA.
TEST_F(WriterOnType, TheSixteenColoursAreThePcsOwnIn24Bits) {
    int err = 0;
    ASSERT_EQ(setupterm("xterm-256color", STDOUT_FILENO, &err), OK);
    con::TermWriter w(true, true);
    w.resize(2, 16);
    model::Terminal term(2, 16, true, true, true);
    for (int c = 0; c < 16; ++c) {
        w.put(0, c, U'x', {static_cast<std::int8_t>(c), 0, false, false});
        w.put(1, c, U'x', {15, static_cast<std::int8_t>(c & 7), false, false});
    }
    term.feed(sent([&] { w.flush(0, 0); }));
    EXPECT_EQ(term.trouble(), "");
    auto rgb = [](int pc) {
        const std::uint32_t v = con::kPcColours[static_cast<std::size_t>(pc)];
        return std::to_string(v >> 16) + ":" + std::to_string((v >> 8) & 0xff) + ":" + std::to_string(v & 0xff);
    };
    EXPECT_EQ(term.at(0, 3).rgb_fg, "170:85:0");     // brown
    EXPECT_EQ(term.at(1, 7).rgb_bg, "170:170:170");  // light grey
    for (int pc = 0; pc < 16; ++pc) {
        SCOPED_TRACE("PC colour " + std::to_string(pc));
        EXPECT_EQ(term.at(0, con::ansi16(pc)).rgb_fg, rgb(pc));
        if (pc < 8) {
            EXPECT_EQ(term.at(1, con::ansi16(pc)).rgb_bg, rgb(pc));
        }
    }
    EXPECT_EQ(w.look_codes({3, 7, false, false}), w.plain_codes() + "\x1b[38;2;170;85;0m\x1b[48;2;170;170;170m");
}

// Text written outside the writer (the last screen, left below the
// shell's) takes the terminal's own colour strings, as the cells do: on
// rxvt-unicode those of its 88 colours, not the ECMA-48 codes of eight.
TEST_F(WriterOnType, TheLastScreensCodesAreTheTerminals) {
    int err = 0;
    if (setupterm("rxvt-unicode", STDOUT_FILENO, &err) != OK) GTEST_SKIP() << "no terminfo entry for rxvt-unicode";
    const con::TermWriter w(true);
    EXPECT_EQ(w.look_codes({3, 4, true, false}), w.plain_codes() + "\x1b[1m\x1b[38;5;3m\x1b[48;5;4m");
}

}  // namespace
