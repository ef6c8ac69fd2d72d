// Scenario tests of melodeck on the virtual platform: a key script, then the
// screens, the tones and the exit status.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/virtual/virtual_platform.h"
#include "instrument/instrument.h"

namespace {

con::VirtualResult run(const std::string& keys, long settle_ms = 3000) {
    con::VirtualOptions options;
    options.keys = keys;
    options.settle = con::ms_to_units(static_cast<std::uint64_t>(settle_ms));
    con::VirtualResult r = con::run_virtual(melodeck_main, options);
    EXPECT_EQ(r.error, "");
    return r;
}

// A note as heard: a tone and the silence after it, in sound ticks; the
// silence is -1 when nothing sounds after it within the run.
struct Note {
    unsigned hz;
    long tone;
    long silence;
    bool operator==(const Note&) const = default;
};

void PrintTo(const Note& n, std::ostream* os) {
    *os << "{" << n.hz << " Hz, " << n.tone << " + " << n.silence << "}";
}

long ticks(con::Time from, con::Time to) {
    return static_cast<long>((to - from) / con::kUnitsPerSoundTick);
}

std::vector<Note> notes(const con::VirtualResult& r) {
    std::vector<Note> out;
    const auto& t = r.tones;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i].hz == 0) continue;
        Note n{t[i].hz, ticks(t[i].at, i + 1 < t.size() ? t[i + 1].at : r.end_time), -1};
        // The silence lasts until the next tone, however many silent
        // changes come between.
        std::size_t next = i + 1;
        while (next < t.size() && t[next].hz == 0) ++next;
        if (i + 1 < t.size() && t[i + 1].hz == 0 && next < t.size()) n.silence = ticks(t[i + 1].at, t[next].at);
        out.push_back(n);
    }
    return out;
}

// The notes after the three of start-up.
std::vector<Note> played(const con::VirtualResult& r) {
    std::vector<Note> all = notes(r);
    EXPECT_GE(all.size(), 3u);
    return all.size() < 3 ? all : std::vector<Note>(all.begin() + 3, all.end());
}

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// The bar on a setting row, as the number of blocks before the blanks;
// -1 when the 19 cells are not blocks followed by blanks.
int bar_blocks(const con::Snapshot& s, int row) {
    const std::string text = s.text(row, 14, 19);
    for (int n = 0; n <= 19; ++n) {
        if (text == repeat("█", n) + std::string(static_cast<std::size_t>(19 - n), ' ')) return n;
    }
    return -1;
}

void expect_colour(const con::Snapshot& s, int row, int col, int fg, int bg) {
    EXPECT_EQ(s.cell(row, col).fg(), fg) << "at " << row << "," << col;
    EXPECT_EQ(s.cell(row, col).bg(), bg) << "at " << row << "," << col;
}

void expect_same_cells(const con::Snapshot& a, const con::Snapshot& b) {
    EXPECT_EQ(a.screen_text(), b.screen_text());
    EXPECT_EQ(a.attrs_text(), b.attrs_text());
}

// The main screen right after start-up, rows 1-23; rows 24 and 25 are black.
const char* const kMainScreen[] = {
    "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░",
    "░░ ╔═════════════════════════════╗ ░░░░         ░░ ╔══════════════════════╗ ░░░░",
    "░░ ║ NOTE    ██                  ║ ░░░░         ░░ ║                      ║ ░░░░",
    "░░ ║ SPEED    1 2 3 4 5 6        ║ ░░░░  MUSIC  ░░ ║     INSTRUCTIONS     ║ ░░░░",
    "░░ ╚═════════════════════════════╝ ░░░░ ZIMBALO ░░ ║                      ║ ░░░░",
    "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░         ░░ ║   Keys 1-7 = Notes   ║ ░░░░",
    "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░         ░░ ║   S = Speed          ║ ░░░░",
    "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░ ║   O = Octave         ║ ░░░░",
    "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░ ║                      ║ ░░░░",
    "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░            ░ ║   P = Page           ║ ░░░░",
    "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░ FOR IBM PC ░ ║   H = Help           ║ ░░░░",
    "░░ ╔═════════════════════════════╗ ░░     AND    ░ ║                      ║ ░░░░",
    "░░ ║         ██                  ║ ░░ COMPATIBLE ░ ║   Q = Quit           ║ ░░░░",
    "░░ ║ OCTAVE   1 2 3 4            ║ ░░            ░ ║                      ║ ░░░░",
    "░░ ╚═════════════════════════════╝ ░░░░░░░░░░░░░░░ ║                      ║ ░░░░",
    "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░ ║                      ║ ░░░░",
    "░ ╔═════════════════════════════════╗ ░░░░░░░░░░░░ ║                      ║ ░░░░",
    "░ ║    KEYBOARD                     ║ ░░░░░░░░░░░░ ║                      ║ ░░░░",
    "░ ║ Do  Ra  Me  Fa  So  La  Te  Do  ║ ░░░░░░░░░░░░ ║                      ║ ░░░░",
    "░ ║  1   2   3   4   5   6   7   8  ║ ░░░░░░░░░░░░ ╚══════════════════════╝ ░░░░",
    "░ ╚═════════════════════════════════╝ ░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░",
    "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░",
    "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░",
};

void expect_main_screen(const con::Snapshot& s) {
    for (int row = 1; row <= 23; ++row) EXPECT_EQ(s.row_utf8(row), kMainScreen[row - 1]) << "row " << row;
    for (int row = 24; row <= 25; ++row) {
        EXPECT_EQ(s.row_utf8(row), std::string(80, ' '));
        expect_colour(s, row, 1, 0, 0);
    }
    EXPECT_EQ(s.border, 1);
    expect_colour(s, 1, 1, 7, 1);      // backdrop
    expect_colour(s, 3, 6, 7, 1);      // NOTE
    expect_colour(s, 3, 14, 4, 0);     // speed bar
    expect_colour(s, 3, 32, 4, 0);
    expect_colour(s, 4, 14, 0, 7);     // speed scale
    expect_colour(s, 13, 14, 4, 0);    // octave bar
    expect_colour(s, 14, 32, 0, 7);    // octave scale
    expect_colour(s, 4, 40, 14, 4);    // title panel
    expect_colour(s, 11, 38, 14, 4);
    expect_colour(s, 2, 52, 7, 1);     // key help box
    expect_colour(s, 4, 54, 7, 0);
    expect_colour(s, 19, 73, 7, 0);
    expect_colour(s, 19, 74, 7, 1);
    expect_colour(s, 19, 5, 7, 1);     // keyboard box
}

con::Snapshot main_screen() { return run("\"n\" shot", 100).shots.at(0); }

const std::string kLogo[] = {
    " ╔═══════════════╗                  ",
    " ║ D A L M O R S ║ ▒▒ Entertainment ",
    " ╚═══════════════╝ ▒▒   Software    ",
    "  ▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒               ",
};

// ---- start-up ---------------------------------------------------------------

TEST(MelodeckStartup, TitleScreenAsksAtEveryPollUntilAKey) {
    auto r = run("+400 shot \"n\"", 100);
    const con::Snapshot& s = r.shots.at(0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(s.text(3 + i, 24, 36), kLogo[i]);
    EXPECT_EQ(s.text(8, 28, 10), "   PRESENT");
    EXPECT_EQ(s.text(10, 28, 13), "MUSIC ZIMBALO");
    EXPECT_EQ(s.text(13, 20, 32), "Do you Want Instructions ? (Y/N)");
    expect_colour(s, 13, 20, 7, 0);
    // Rewritten at every poll with its line break: the cursor rests below it.
    EXPECT_EQ(s.cursor_row, 14);
    EXPECT_EQ(s.cursor_col, 1);
    EXPECT_TRUE(r.tones.empty() || r.tones.front().at > s.at);
}

TEST(MelodeckStartup, OnlyYShowsTheInstructions) {
    struct Case {
        const char* key;
        bool instructions;
    };
    for (const Case& c : {Case{"\"Y\"", true}, Case{"\"y\"", true}, Case{"\"n\"", false},
                          Case{"Enter", false}, Case{"Space", false}, Case{"F1", false}}) {
        SCOPED_TRACE(c.key);
        auto r = run(std::string(c.key) + " shot", 100);
        const con::Snapshot& s = r.shots.at(0);
        if (c.instructions) {
            EXPECT_EQ(s.text(9, 10, 15), "Instructions :-");
        } else {
            EXPECT_EQ(s.text(18, 3, 13), "║    KEYBOARD");
        }
    }
}

TEST(MelodeckStartup, ThreeNotesAndTheMainScreenWithBothBarsAtTwo) {
    auto r = run("\"n\" shot +1000 \"1\"", 1000);
    const std::vector<Note> n = notes(r);
    ASSERT_GE(n.size(), 4u);
    EXPECT_EQ(n[0], (Note{1047, 130, 18}));   // "l8 c"
    EXPECT_EQ(n[1], (Note{131, 130, 18}));    // "o1 c"
    EXPECT_EQ(n[2].hz, 131u);                 // "t200 c"
    EXPECT_EQ(n[2].tone, 78);
    EXPECT_EQ(n[3].hz, 131u);                 // key 1 at the same settings
    EXPECT_EQ(n[3].tone, 78);
    const con::Snapshot& s = r.shots.at(0);
    expect_main_screen(s);
    EXPECT_EQ(bar_blocks(s, 3), 2);
    EXPECT_EQ(bar_blocks(s, 13), 2);
}

// ---- the play loop ------------------------------------------------------------

TEST(MelodeckPlay, NoteKeysHighlightAndSound) {
    struct Case {
        char key;
        const char* name;
        const char* digit;
        int col;
        unsigned hz;   // octave 1
    };
    const Case cases[] = {
        {'1', "Do ", " 1 ", 5, 131}, {'2', "Ra ", " 2 ", 9, 147},  {'3', "Me ", " 3 ", 13, 165},
        {'4', "Fa ", " 4 ", 17, 175}, {'5', "So ", " 5 ", 21, 196}, {'6', "La ", " 6 ", 25, 220},
        {'7', "Te ", " 7 ", 29, 247}, {'8', "Do ", " 1 ", 5, 131},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.key));
        // Key 5 first, so that a highlight left standing would show.
        auto r = run(std::string("\"n\" \"5\" +500 \"") + c.key + "\" +500 shot", 100);
        const con::Snapshot& s = r.shots.at(0);
        EXPECT_EQ(s.text(19, c.col, 3), c.name);
        EXPECT_EQ(s.text(20, c.col, 3), c.digit);
        for (int col = c.col; col < c.col + 3; ++col) {
            expect_colour(s, 19, col, 4, 0);
            expect_colour(s, 20, col, 4, 0);
        }
        if (c.col != 21) expect_colour(s, 19, 21, 7, 1);
        expect_colour(s, 19, 33, 7, 1);   // the last Do is never lit
        const std::vector<Note> n = played(r);
        ASSERT_EQ(n.size(), 2u);
        EXPECT_EQ(n[1].hz, c.hz);
        EXPECT_EQ(n[1].tone, 78);
    }
}

TEST(MelodeckPlay, TypedAheadNotesPlayInTurnWithoutGaps) {
    auto r = run("\"n\" burst{ \"1357\" } +2000");
    const std::vector<Note> n = played(r);
    ASSERT_EQ(n.size(), 4u);
    EXPECT_EQ(n[0], (Note{131, 78, 10}));
    EXPECT_EQ(n[1], (Note{165, 78, 10}));
    EXPECT_EQ(n[2], (Note{196, 78, 10}));
    EXPECT_EQ(n[3].hz, 247u);
    EXPECT_EQ(n[3].tone, 78);
    // The last highlight stands.
    EXPECT_EQ(r.last().cell(19, 29).fg(), 4);
}

// A digit held down: the keyboard buffer keeps 15 of its repeats and drops
// the rest, so the instrument never falls far behind; a key typed once they
// have played still plays.
TEST(MelodeckPlay, KeysBeyondTheBufferAreDropped) {
    std::string held;
    for (int i = 0; i < 100; ++i) held += "\"1\" ";
    auto r = run("\"n\" burst{ " + held + "} \"7\"");
    const std::vector<Note> n = played(r);
    ASSERT_EQ(n.size(), 16u);
    for (std::size_t i = 0; i < 15; ++i) EXPECT_EQ(n[i].hz, 131u) << i;
    EXPECT_EQ(n[15].hz, 247u);
}

TEST(MelodeckPlay, OtherKeysDoNothing) {
    // The scan codes of Up, Down, Right, End and PgDn equal the letters H, P,
    // M, O and Q: an extended key must never be taken for a command.
    auto r = run("\"n\" shot \"Ax\" Space Up Down Left Right Home End PgUp PgDn Ins Del F1 +500 shot", 100);
    expect_same_cells(r.shots.at(0), r.shots.at(1));
    EXPECT_TRUE(played(r).empty());
    EXPECT_FALSE(r.ended);
    EXPECT_EQ(r.exit_code, 124);
}

TEST(MelodeckPlay, QuitLeavesTheLogoOnABlackScreen) {
    for (const char* key : {"\"Q\"", "\"q\""}) {
        SCOPED_TRACE(key);
        auto r = run(std::string("\"n\" \"3\" ") + key);
        EXPECT_TRUE(r.ended);
        EXPECT_EQ(r.exit_code, 0);
        const con::Snapshot& s = r.last();
        for (int row = 1; row <= 25; ++row) {
            for (int col = 1; col <= 80; ++col) {
                const bool logo = row <= 4 && col >= 4 && col < 40;
                if (!logo) {
                    EXPECT_EQ(s.cell(row, col), (con::Cell{' ', 0x07})) << row << "," << col;
                }
            }
        }
        for (int i = 0; i < 4; ++i) EXPECT_EQ(s.text(1 + i, 4, 36), kLogo[i]);
        expect_colour(s, 2, 6, 7, 0);
        // The note cut off: the generator is silent at the end.
        ASSERT_FALSE(r.tones.empty());
        EXPECT_EQ(r.tones.back().hz, 0u);
    }
}

// ---- octave and speed ---------------------------------------------------------

TEST(MelodeckSettings, PromptsSitInTheKeyHelpBox) {
    struct Case {
        const char* key;
        const char* prompt;
        int typing_col;
    };
    for (const Case& c : {Case{"\"o\"", " Select octave ? ", 71}, Case{"\"S\"", " Select speed ? ", 70}}) {
        SCOPED_TRACE(c.key);
        auto r = run(std::string("\"n\" ") + c.key + " shot \"4\" shot Enter", 100);
        const con::Snapshot& s = r.shots.at(0);
        EXPECT_EQ(s.text(19, 54, 12), " PRESS ENTER");
        EXPECT_EQ(s.text(18, 54, c.typing_col - 54), c.prompt);
        expect_colour(s, 18, 55, 4, 0);
        expect_colour(s, 19, 55, 4, 0);
        EXPECT_EQ(s.cursor_row, 18);
        EXPECT_EQ(s.cursor_col, c.typing_col);
        EXPECT_EQ(r.shots.at(1).text(18, c.typing_col, 1), "4");
    }
}

TEST(MelodeckSettings, RepliesSetBarsAndSoundTheSample) {
    struct Heard {
        unsigned hz;
        long tone;
    };
    struct Case {
        const char* keys;
        int speed_blocks, octave_blocks;
        std::vector<Heard> heard;   // the reply's sample if any, then key 1
    };
    const Case cases[] = {
        {"\"o4\" Enter", 2, 8, {{1047, 78}, {1047, 78}}},
        {"\"o\" \" 3 \" Enter", 2, 6, {{523, 78}, {523, 78}}},
        {"\"o5\" Enter", 2, 2, {{131, 78}}},
        {"\"o\" Enter", 2, 2, {{131, 78}}},
        {"\"oa\" Enter", 2, 2, {{131, 78}}},
        {"\"s6\" Enter", 12, 2, {{131, 157}, {131, 157}}},
        {"\"S3\" Enter", 6, 2, {{131, 97}, {131, 97}}},
        {"\"s7\" Enter", 2, 2, {{131, 78}}},
        {"\"s\" Enter", 2, 2, {{131, 78}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        auto r = run(std::string("\"n\" ") + c.keys + " +1000 shot \"1\" +1000", 1000);
        const con::Snapshot& s = r.shots.at(0);
        EXPECT_EQ(bar_blocks(s, 3), c.speed_blocks);
        EXPECT_EQ(bar_blocks(s, 13), c.octave_blocks);
        // The prompt is wiped and the key help box is whole again.
        for (int row = 18; row <= 19; ++row) {
            EXPECT_EQ(s.row_utf8(row), kMainScreen[row - 1]) << "row " << row;
            expect_colour(s, row, 54, 4, 0);
        }
        const std::vector<Note> n = played(r);
        ASSERT_EQ(n.size(), c.heard.size());
        for (std::size_t i = 0; i < n.size(); ++i) {
            EXPECT_EQ(n[i].hz, c.heard[i].hz) << i;
            EXPECT_EQ(n[i].tone, c.heard[i].tone) << i;
        }
    }
}

TEST(MelodeckSettings, ALongReplyResetsToMinimumSettings) {
    // Octave 4 and speed 6 first, so that the reset shows in both settings:
    // "t200 c" sounds in octave 4, then "o1 c".
    for (const char* reply : {"\"s12\" Enter", "\"o\" \"44\" Enter", "\"o\" \" 1 2\" Enter"}) {
        SCOPED_TRACE(reply);
        auto r = run(std::string("\"n\" \"o4\" Enter \"s6\" Enter +1000 ") + reply + " shot +1500 shot");
        const con::Snapshot& msg = r.shots.at(0);
        for (int row = 1; row <= 25; ++row) {
            if (row == 10) continue;
            EXPECT_EQ(msg.row_utf8(row), std::string(80, ' ')) << "row " << row;
            expect_colour(msg, row, 40, 4, 0);
        }
        EXPECT_EQ(msg.text(10, 1, 80), std::string(4, ' ') +
                  "YOU PRESSED TOO MANY KEYS, KEYBOARD DEFAULTING TO MINIMUM SETTINGS" + std::string(10, ' '));
        expect_colour(msg, 10, 5, 4, 0);

        const con::Snapshot& after = r.shots.at(1);
        // Back on the main screen after a second, without a key.
        EXPECT_GE(after.at - msg.at, con::ms_to_units(1000));
        for (int row = 1; row <= 23; ++row) EXPECT_EQ(after.row_utf8(row), kMainScreen[row - 1]) << "row " << row;
        std::vector<Note> n = played(r);
        ASSERT_EQ(n.size(), 4u);
        EXPECT_EQ(n[0].hz, 1047u);                  // "o4 c" at speed 1
        EXPECT_EQ(n[1].hz, 1047u);                  // "t100 c"
        EXPECT_EQ(n[1].tone, 157);
        EXPECT_EQ(n[2], (Note{1047, 78, 10}));       // "t200 c", still octave 4
        EXPECT_EQ(n[3].hz, 131u);                   // "o1 c"
        EXPECT_EQ(n[3].tone, 78);
    }
}

TEST(MelodeckSettings, AKeyCutsTheResetMessageShortAndStaysForThePlayLoop) {
    auto r = run("\"n\" \"s12\" Enter shot +300 \"3\" +1000", 1000);
    const con::Snapshot& msg = r.shots.at(0);
    EXPECT_EQ(msg.text(10, 5, 25), "YOU PRESSED TOO MANY KEYS");
    // The minimum settings sound as soon as the key is pressed, not a second
    // after the message.
    std::size_t first = 0;
    while (first < r.tones.size() && (r.tones[first].at <= msg.at || r.tones[first].hz == 0)) ++first;
    ASSERT_LT(first, r.tones.size());
    EXPECT_LT(r.tones[first].at - msg.at, con::ms_to_units(500));
    // "t200 c", "o1 c", then the key itself, read by the play loop.
    const std::vector<Note> n = played(r);
    ASSERT_EQ(n.size(), 3u);
    EXPECT_EQ(n[0], (Note{131, 78, 10}));
    EXPECT_EQ(n[1], (Note{131, 78, 10}));
    EXPECT_EQ(n[2].hz, 165u);
    expect_colour(r.last(), 19, 13, 4, 0);
}

// ---- song pages -----------------------------------------------------------------

struct SongPage {
    const char* title;
    const char* settings;
    int s_col, o_col;
    std::vector<const char*> tune;
};

const SongPage kSongs[] = {
    {"   Twinkle Twinkle Little Star", "  (SPEED 3  OCTAVE 4)", 44, 53,
     {" 1,1,5,5,6,6,5,4,4,3,3,2,2,1", " 5,5,4,4,3,3,2", " 5,5,4,4,3,3,2", " 1,1,5,5,6,6,5,4,4,3,3,2,2,1"}},
    {"  London Bridge is falling down", "  (SPEED 6,  OCTAVE 2)", 44, 54,
     {" 5,6,5,4,3,4,5,2,3,4,3,4,5", " 5,6,5,4,3,4,5", " 2,5,3,1"}},
    {"        Oh Sussanah", " (Speed 2, Octave 3)", 43, 52,
     {" 1,2,3,5,5,6,5,3,1,2,3,3,2,1,2", " 1,2,3,5,5,6,5,3,1,2,3,3,2,2,1", " 4,4,6,6,6,5,5,3,1,2,",
      " 1,2,3,5,5,6,5,3,1,2,3,3,2,2,1"}},
    {"  Frere Jacques (Brother Jack)", " (Speed 3, Octave 4)", 43, 52,
     {" 1,2,3,1,1,2,3,1,3,4,5,3,4,5", " 5,6,5,4,3,1,5,6,5,4,3,1", " 1,5,1,1,5,1"}},
};

const char* const kGuide[] = {
    "          INSTRUCTIONS",
    "",
    " The following are tunes you can",
    " play. To play a tune press the",
    " numbers on your keyboard as ",
    " Indicated. (recommended octave,",
    " and speed settings are shown   ",
    " in brackets).",
};

// The black area of the song box, rows 3-14, columns 41-73, with `text`
// at the start of a row and blanks after it.
void expect_box_line(const con::Snapshot& s, int row, const std::string& text) {
    const std::string padded = text + std::string(33 - text.size(), ' ');
    EXPECT_EQ(s.text(row, 41, 33), padded) << "row " << row;
}

void expect_song_box(const con::Snapshot& s) {
    EXPECT_EQ(s.text(2, 38, 38), " ╔" + repeat("═", 35) + "╗");
    for (int row = 3; row <= 14; ++row) {
        EXPECT_EQ(s.text(row, 38, 3), " ║ ") << "row " << row;
        EXPECT_EQ(s.text(row, 74, 3), " ║ ") << "row " << row;
        expect_colour(s, row, 39, 7, 1);
        EXPECT_EQ(s.cell(row, 41).bg(), 0);
    }
    EXPECT_EQ(s.text(15, 38, 38), " ╚" + repeat("═", 35) + "╝");
    EXPECT_EQ(s.text(16, 37, 41), repeat("░", 41));
    EXPECT_EQ(s.text(17, 51, 26), " ╔══════════════════════╗ ");
    expect_box_line(s, 13, "     (Press P for next Page)");
    expect_box_line(s, 14, "    (Press M for main screen)");
}

TEST(MelodeckSongs, SevenPressesOfPCycleThroughThePages) {
    const con::Snapshot reference = main_screen();
    auto r = run("\"n\"" + repeat(" \"p\" shot", 7), 100);
    ASSERT_GE(r.shots.size(), 7u);
    for (int page = 1; page <= 7; ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        const con::Snapshot& s = r.shots[page - 1];
        expect_song_box(s);
        // The keyboard box and the setting frames stay outside the box.
        for (int row : {3, 13, 17, 18, 19, 20, 21}) EXPECT_EQ(s.text(row, 1, 37), reference.text(row, 1, 37));
        if (page == 1 || page == 7) {
            for (int i = 0; i < 8; ++i) expect_box_line(s, 4 + i, kGuide[i]);
            expect_colour(s, 6, 42, 7, 0);
        } else if (page == 6) {
            for (int row = 3; row <= 12; ++row) expect_box_line(s, row, "");
        } else {
            const SongPage& song = kSongs[page - 2];
            expect_box_line(s, 3, "");
            expect_box_line(s, 4, song.title);
            expect_colour(s, 4, 45, 6, 0);
            expect_box_line(s, 5, "");
            expect_box_line(s, 6, song.settings);
            expect_box_line(s, 7, "");
            for (std::size_t i = 0; i < 4; ++i) expect_box_line(s, 8 + static_cast<int>(i), i < song.tune.size() ? song.tune[i] : "");
            expect_box_line(s, 12, "");
            for (int col = 41; col <= 73; ++col) {
                const bool red = col == song.s_col || col == song.o_col;
                expect_colour(s, 6, col, red ? 4 : 7, 0);
            }
            EXPECT_EQ(s.text(6, song.s_col, 1), "S");
            EXPECT_EQ(s.text(6, song.o_col, 1), "O");
            expect_colour(s, 9, 42, 7, 0);
        }
    }
}

TEST(MelodeckSongs, MRestoresTheMainScreen) {
    const con::Snapshot reference = main_screen();
    // M with no song box redraws the same picture; after a page, too.
    for (const char* keys : {"\"m\"", "\"pM\"", "\"ppppp\" \"m\""}) {
        SCOPED_TRACE(keys);
        auto r = run(std::string("\"n\" ") + keys + " shot", 100);
        expect_same_cells(r.shots.at(0), reference);
    }
}

TEST(MelodeckSongs, NotesAndPromptsWorkOverASongPage) {
    auto r = run("\"n\" \"pp\" \"o\" shot \"3\" Enter \"7\" +1000 shot", 100);
    const con::Snapshot& prompt = r.shots.at(0);
    EXPECT_EQ(prompt.text(18, 54, 17), " Select octave ? ");
    EXPECT_EQ(prompt.text(17, 51, 26), " ╔══════════════════════╗ ");
    const con::Snapshot& s = r.shots.at(1);
    expect_song_box(s);
    expect_box_line(s, 4, kSongs[0].title);
    EXPECT_EQ(s.text(18, 51, 26), " ║                      ║ ");
    EXPECT_EQ(bar_blocks(s, 13), 6);
    expect_colour(s, 19, 29, 4, 0);
    const std::vector<Note> n = played(r);
    ASSERT_EQ(n.size(), 2u);
    EXPECT_EQ(n[0].hz, 523u);
    EXPECT_EQ(n[1].hz, 988u);   // Te of octave 3
}

// ---- instructions -------------------------------------------------------------------

TEST(MelodeckHelp, FivePagesScrollUnderTheHeading) {
    auto r = run("\"y\" shot \"a\" shot \"b\" shot \"c\" shot \"d\" shot \"e\" shot", 100);
    ASSERT_GE(r.shots.size(), 6u);
    const con::Snapshot& first = r.shots[0];
    // The hint's line break on row 24 has scrolled everything up one row.
    EXPECT_EQ(first.text(2, 4, 73), " ╔" + repeat("═", 69) + "╗ ");
    EXPECT_EQ(first.text(3, 4, 73), " ║" + std::string(69, ' ') + "║ ");
    EXPECT_EQ(first.text(4, 4, 73), " ║                          MUSIC ZIMBALO                              ║ ");
    EXPECT_EQ(first.text(5, 4, 73), " ║                           VERSION 1.0                               ║ ");
    EXPECT_EQ(first.text(7, 4, 73), " ╚" + repeat("═", 69) + "╝ ");
    expect_colour(first, 4, 33, 14, 4);
    EXPECT_EQ(first.row_utf8(1), std::string(80, ' '));
    expect_colour(first, 1, 1, 14, 1);
    EXPECT_EQ(first.row_utf8(24), std::string(80, ' '));
    expect_colour(first, 24, 1, 14, 1);
    EXPECT_EQ(first.text(23, 5, 26), "Press Spacebar to continue");
    expect_colour(first, 23, 5, 14, 1);
    // The first page fills rows 10-21 without scrolling; text starts with
    // two blanks and is bright white on blue.
    EXPECT_EQ(first.row_utf8(10), std::string(80, ' '));
    EXPECT_EQ(first.text(11, 1, 2), "  ");
    EXPECT_NE(first.text(11, 3, 1), " ");
    expect_colour(first, 11, 3, 15, 1);

    struct Page {
        int row;
        const char* text;
    };
    const Page marks[] = {
        {0, nullptr},
        {11, "  ADJUSTING THE NOTE SPEED SETTING:-"},
        {11, "  ADJUSTING THE OCTAVE SETTING:-"},
        {11, "  PLAYING MUSIC:-"},
        {14, "                    HAVE FUN         "},
    };
    for (int page = 1; page <= 5; ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        const con::Snapshot& s = r.shots[page - 1];
        EXPECT_EQ(s.text(9, 1, 80), "         Instructions :-" + std::string(56, ' '));
        EXPECT_EQ(s.text(23, 5, 26), "Press Spacebar to continue");
        EXPECT_EQ(s.row_utf8(22), std::string(80, ' '));   // each page ends on row 21
        EXPECT_EQ(s.cursor_row, 22);
        if (marks[page - 1].text != nullptr) {
            const std::string t = marks[page - 1].text;
            EXPECT_EQ(s.text(marks[page - 1].row, 1, static_cast<int>(t.size())), t);
        }
        for (int row = 10; row <= 22; ++row) {
            for (int col = 1; col <= 80; col += 13) EXPECT_EQ(s.cell(row, col).bg(), 1);
            EXPECT_LE(s.row_utf8(row).find_last_not_of(' ') + 1, 78u);
        }
    }
    // Five keys end the instructions: the sixth shot is the main screen.
    expect_main_screen(r.shots[5]);
}

TEST(MelodeckHelp, KeysTypedOnThePagesReachThePlayLoop) {
    // A digit turning a page plays its note once the main screen is up.
    auto played_on_pages = run("\"y\" \"3\" Space \"a\" Space Space");
    EXPECT_FALSE(played_on_pages.ended);
    expect_colour(played_on_pages.last(), 19, 13, 4, 0);
    const std::vector<Note> n = played(played_on_pages);
    ASSERT_EQ(n.size(), 1u);
    EXPECT_EQ(n[0].hz, 165u);   // Me, octave 1
    EXPECT_EQ(n[0].tone, 78);

    // A "q" turning the last page ends the program.
    auto quit_on_pages = run("\"y\" Space Space Space Space \"q\"");
    EXPECT_TRUE(quit_on_pages.ended);
    EXPECT_EQ(quit_on_pages.exit_code, 0);
    EXPECT_EQ(quit_on_pages.last().text(2, 4, 36), kLogo[1]);
}

TEST(MelodeckHelp, HRedrawsTheMainScreenAtMinimumSettings) {
    // Octave 4 and speed 6, then a song page, then H and five keys, then P.
    auto r = run("\"n\" \"o4\" Enter \"s6\" Enter \"p\" +500 \"h\" \"     \" shot \"p\" shot");
    expect_same_cells(r.shots.at(0), main_screen());
    // "o4 c", "t100 c", then after the pages "t200 c" in octave 4 and "o1 c".
    const std::vector<Note> n = played(r);
    ASSERT_EQ(n.size(), 4u);
    EXPECT_EQ(n[1].tone, 157);
    EXPECT_EQ(n[2], (Note{1047, 78, 10}));
    EXPECT_EQ(n[3].hz, 131u);
    EXPECT_EQ(n[3].tone, 78);
    // The page count survives the instructions: the next P shows the first tune.
    expect_box_line(r.shots.at(1), 4, kSongs[0].title);
}

}  // namespace
