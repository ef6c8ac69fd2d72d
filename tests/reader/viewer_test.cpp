// The chapter viewer: pages, the buffer's moves over long chapters, the keys
// of the key loop, colours and sounds.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/reader/failing_reads.h"
#include "tests/support/book_fixture.h"
#include "console/platform/console_state.h"
#include "reader/config.h"
#include "reader/menumake.h"
#include "reader/music.h"
#include "console/console.h"
#include "reader/line_index.h"
#include "reader/viewer.h"

namespace {

using book::numbered_page;
using book::page;
using book::row;

const char* const kStatus = "     Use arrows & Page keys. Press <F1> for Help & Options. <Esc> to Quit.";

// Keys one after another, each typed when the program next waits for one.
std::string typed(const std::vector<std::string>& keys) {
    std::string out;
    for (const std::string& k : keys) out += k + " ";
    return out;
}

std::vector<std::string> times(const std::string& key, int n) { return std::vector<std::string>(static_cast<std::size_t>(n), key); }

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The file line at buffer index 1.
std::int64_t buffer_start() { return vermo::MORE || vermo::LESS ? vermo::FILECOUNT - 399 : 1; }

bool in_menu(const con::Snapshot& s) { return row(s, 4).find("The Chapter") != std::string::npos; }

// Every line in the buffer is the file line it stands for.
void expect_buffer_consistent() {
    const int last = vermo::LIMIT < vermo::kBufferLines ? vermo::LIMIT : vermo::kBufferLines;
    for (int i = 1; i <= last; ++i) {
        ASSERT_EQ(vermo::THING[i].view(), "Line " + std::to_string(buffer_start() + i - 1)) << "index " << i;
    }
}

TEST(Viewer, ShortAndEmptyChaptersStayPut) {
    for (int lines : {0, 1, 23, 24}) {
        SCOPED_TRACE(lines);
        book::Folder f;
        book::one_chapter(f, book::numbered(lines));
        const std::string expected = numbered_page(1, lines);
        con::VirtualResult r = book::run(f, "Enter shot " + typed({"Down", "PgDn", "End", "Up", "PgUp", "Home", "\"h\""}));
        EXPECT_EQ(page(r.shots[0]), expected);
        EXPECT_EQ(page(r.last()), expected);
        EXPECT_EQ(row(r.last(), 25), kStatus);
        EXPECT_EQ(r.last().cell(25, 1).attr, 0x1f);
        EXPECT_EQ(r.last().cell(1, 1).attr, 0x70);
        EXPECT_EQ(vermo::LIMIT, lines);
        EXPECT_EQ(vermo::FILECOUNT, lines);
        EXPECT_FALSE(vermo::MORE);
        EXPECT_FALSE(vermo::LESS);
    }
}

// Pages and buffer states after each script, on numbered chapters.
TEST(Viewer, PagesAndBufferMoves) {
    struct Case {
        int lines;
        std::vector<std::string> keys;
        int top, bottom;   // file lines shown
        int limit;
        std::int64_t filecount;
        bool more, less;
    };
    const std::vector<Case> cases = {
        {30, {}, 1, 24, 30, 30, false, false},
        {30, {"PgDn"}, 7, 30, 30, 30, false, false},
        {30, {"End"}, 7, 30, 30, 30, false, false},
        {399, {"End"}, 376, 399, 399, 399, false, false},
        // Full at 400: the move past index 375 finds the end at once.
        {400, {}, 1, 24, vermo::kNoEnd, 400, true, false},
        {400, {"End"}, 377, 400, 100, 700, false, true},
        {1000, {"End"}, 977, 1000, 100, 1300, false, true},
        {1000, {"End", "Home"}, 1, 24, vermo::kNoEnd, 400, true, false},
        {1000, times("PgDn", 16), 369, 392, vermo::kNoEnd, 700, true, true},
        {1000, times("PgDn", 16) + times("Up", 67), 302, 325, vermo::kNoEnd, 700, true, true},
        // The Up that brings the bottom line to index 24 moves the buffer
        // back; the page stays, and Up goes on one line at a time.
        {1000, times("PgDn", 16) + times("Up", 68), 301, 324, vermo::kNoEnd, 400, true, false},
        {1000, times("PgDn", 16) + times("Up", 69), 300, 323, vermo::kNoEnd, 400, true, false},
        {100, {"PgDn"}, 24, 47, 100, 100, false, false},
        {100, {"PgDn", "PgUp"}, 1, 24, 100, 100, false, false},           // from index 47: to 24
        {100, {"PgDn", "Down", "PgUp"}, 2, 25, 100, 100, false, false},   // from 48: 23 back
        // After a forward move PgUp to index 24 moves back the buffer, which
        // keeps that page: this PgUp goes back 7 lines only.
        {1000, {"End", "PgUp", "PgUp", "PgUp"}, 908, 931, 100, 1300, false, true},
        {1000, {"End", "PgUp", "PgUp", "PgUp", "PgUp"}, 901, 924, vermo::kNoEnd, 1000, true, true},
        {1000, {"End", "PgUp", "PgUp", "PgUp", "PgUp", "PgUp"}, 878, 901, vermo::kNoEnd, 1000, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lines << " lines, " << testing::PrintToString(c.keys));
        book::Folder f;
        book::one_chapter(f, book::numbered(c.lines));
        con::VirtualResult r = book::run(f, "Enter " + typed(c.keys));
        EXPECT_EQ(r.exit_code, 124);
        EXPECT_EQ(page(r.last()), numbered_page(c.top, c.bottom));
        EXPECT_EQ(row(r.last(), 25), kStatus);
        EXPECT_EQ(buffer_start() + vermo::DC - 1, c.bottom);
        EXPECT_EQ(vermo::LIMIT, c.limit);
        EXPECT_EQ(vermo::FILECOUNT, c.filecount);
        EXPECT_EQ(vermo::MORE, c.more);
        EXPECT_EQ(vermo::LESS, c.less);
        expect_buffer_consistent();
    }
}

TEST(Viewer, LongChapterToItsEndAndBack) {
    book::Folder f;
    book::one_chapter(f, book::numbered(40000));
    con::VirtualResult r = book::run(f, "Enter End shot " + typed(times("PgUp", 2000)));
    ASSERT_EQ(r.shots.size(), 2u);
    EXPECT_EQ(page(r.shots[0]), numbered_page(39977, 40000));
    EXPECT_EQ(r.shots[0].row_utf8(25).substr(0, 22), std::string(5, ' ') + "Use arrows & Page");
    EXPECT_EQ(page(r.last()), numbered_page(1, 24));
    EXPECT_FALSE(vermo::LESS);
    EXPECT_EQ(vermo::FILECOUNT, 400);
    expect_buffer_consistent();
    // The kept offsets: one for each 300 lines passed, and no more.
    EXPECT_EQ(vermo::line_index_size(), 134u);
}

// A user at the screen's pace: each key typed once the one before has
// done its work, however many buffer moves that took.
TEST(Viewer, EndHomeAndPgUpAtTheUsersPace) {
    book::Folder f;
    book::one_chapter(f, book::numbered(5000));
    con::VirtualResult r = book::run(f, "Enter End shot Home shot End shot PgUp shot PgUp shot Esc");
    ASSERT_EQ(r.shots.size(), 6u);
    EXPECT_EQ(page(r.shots[0]), numbered_page(4977, 5000));
    EXPECT_EQ(page(r.shots[1]), numbered_page(1, 24));
    EXPECT_EQ(page(r.shots[2]), numbered_page(4977, 5000));
    EXPECT_EQ(page(r.shots[3]), numbered_page(4954, 4977));
    EXPECT_EQ(page(r.shots[4]), numbered_page(4931, 4954));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(row(r.shots[static_cast<std::size_t>(i)], 25), kStatus) << i;
    // The last key, Esc, is not lost to the moves: the menu is back.
    EXPECT_TRUE(in_menu(r.last()));
}

// Random walks over a chapter: whatever the moves, the page shows 24
// consecutive lines, each key moves it as far as that key goes (a buffer
// move never shifts the text), and the buffer holds the lines it stands for.
TEST(Viewer, RandomWalksKeepPageAndBufferTrue) {
    book::Folder f;
    book::one_chapter(f, book::numbered(5000));
    struct Key {
        std::string name;
        int least, most;   // how far the top line may move
    };
    // Weighted towards going back, so that walks cross many backward moves
    // far into the chapter.
    const std::vector<std::pair<Key, int>> keys = {
        {{"Up", -1, 0}, 4},     {{"\"h\"", -1, 0}, 2}, {{"Down", 0, 1}, 3},     {{"Ctrl-X", 0, 1}, 2},
        {{"PgUp", -23, 0}, 14}, {{"Ctrl-R", -23, 0}, 4}, {{"PgDn", 0, 23}, 12},   {{"Home", -5000, 0}, 1},
        {{"End", 0, 5000}, 2}};
    std::vector<const Key*> deck;
    for (const auto& [key, weight] : keys) deck.insert(deck.end(), static_cast<std::size_t>(weight), &key);
    std::mt19937 rng(7);
    for (int walk = 0; walk < 6; ++walk) {
        std::string script = "Enter shot ";
        std::vector<const Key*> chosen;
        for (int i = 0; i < 300; ++i) {
            chosen.push_back(deck[rng() % deck.size()]);
            script += chosen.back()->name + " shot ";
        }
        con::VirtualResult r = book::run(f, script);
        ASSERT_EQ(r.shots.size(), chosen.size() + 2);
        int before = 1;
        for (std::size_t s = 0; s <= chosen.size(); ++s) {
            SCOPED_TRACE(testing::Message() << "walk " << walk << " shot " << s);
            const std::string first = row(r.shots[s], 1);
            ASSERT_EQ(first.rfind("Line ", 0), 0u);
            const int top = std::stoi(first.substr(5));
            ASSERT_EQ(page(r.shots[s]), numbered_page(top, top + 23));
            if (s > 0) {
                const Key& k = *chosen[s - 1];
                ASSERT_GE(top - before, k.least) << k.name;
                ASSERT_LE(top - before, k.most) << k.name;
                if (k.name == "Home") {
                    ASSERT_EQ(top, 1);
                }
                if (k.name == "End") {
                    ASSERT_EQ(top, 4977);
                }
            }
            before = top;
        }
        expect_buffer_consistent();
    }
}

TEST(Viewer, LinesOfEightyCharactersAndMore) {
    const std::string a80(80, 'A'), b100 = std::string(80, 'B') + std::string(20, 'b');
    book::Folder f;
    book::one_chapter(f, a80 + "\n" + b100 + "\nshort\n");
    con::VirtualResult r = book::run(f, "Enter");
    EXPECT_EQ(row(r.last(), 1), a80);
    EXPECT_EQ(row(r.last(), 2), "");   // the line break after a full row
    EXPECT_EQ(row(r.last(), 3), std::string(80, 'B'));
    EXPECT_EQ(row(r.last(), 4), "");
    EXPECT_EQ(row(r.last(), 5), "short");
    EXPECT_EQ(vermo::THING[2].view(), std::string(80, 'B'));

    // The page keeps its first line on the first row: a full bottom line
    // scrolls nothing, and where the blank rows leave no room the page
    // shows fewer lines.
    book::one_chapter(f, book::numbered(23) + a80 + "\n" + book::numbered(5));
    r = book::run(f, "Enter");
    EXPECT_EQ(row(r.last(), 1), "Line 1");
    EXPECT_EQ(row(r.last(), 23), "Line 23");
    EXPECT_EQ(row(r.last(), 24), a80);
    EXPECT_EQ(row(r.last(), 25), kStatus);
}

// A PC chapter of 104-character lines shows twelve of them a page, from its
// first; Down reaches every line, to the last, and End shows the last.
TEST(Viewer, APageOfFullLinesKeepsItsFirstLine) {
    std::string text;
    for (int i = 1; i <= 30; ++i) text += "Line " + std::to_string(100 + i).substr(1) + std::string(96, '.') + "\n";
    book::Folder f;
    book::one_chapter(f, text);
    // The number of the line on row r, "" for a blank row.
    const auto number = [](const con::Snapshot& s, int r) {
        const std::string t = row(s, r);
        return t.size() >= 7 ? t.substr(5, 2) : std::string();
    };
    const auto shown = [&](const con::Snapshot& s) {
        std::string lines;
        for (int r = 1; r <= 24; ++r) lines += number(s, r).empty() ? "" : number(s, r) + " ";
        return lines;
    };
    const std::string first_page = "01 02 03 04 05 06 07 08 09 10 11 12 ";
    std::string keys = "Enter shot Home shot Up shot";
    for (int i = 0; i < 20; ++i) keys += " Down shot";
    keys += " Up shot End shot PgUp shot";
    const con::VirtualResult r = book::run(f, keys);
    EXPECT_EQ(shown(r.shots[0]), first_page);
    EXPECT_EQ(row(r.shots[0], 2), "");
    EXPECT_EQ(shown(r.shots[1]), first_page);
    EXPECT_EQ(shown(r.shots[2]), first_page);
    // Down moves the top a line at a time, through the chapter's end.
    for (int i = 1; i <= 20; ++i) {
        const int top = std::min(1 + i, 19);
        EXPECT_EQ(number(r.shots[2 + i], 1), std::to_string(100 + top).substr(1)) << "Down " << i;
    }
    EXPECT_EQ(number(r.shots[22], 23), "30");
    EXPECT_EQ(number(r.shots[23], 1), "18");   // Up
    EXPECT_EQ(number(r.shots[24], 23), "30");   // End
    EXPECT_EQ(number(r.shots[25], 1), "07");   // PgUp: the page 23 lines above the end's
}

// Typed letters share codes with extended keys; the word processor's
// control keys; the services, each closed again, leave the page.
TEST(Viewer, KeyTable) {
    struct Case {
        std::vector<std::string> keys;
        int top;   // first file line shown; 0: back in the menu
    };
    const std::vector<Case> cases = {
        {{"PgDn", "PgDn", "\"h\""}, 46},
        {{"PgDn", "PgDn", "\"H\""}, 46},
        {{"PgDn", "PgDn", "Byte-0", "\"h\""}, 47},   // a second byte is not up-cased here
        {{"PgDn", "PgDn", "\"i\""}, 24},
        {{"PgDn", "\"g\""}, 1},
        {{"\"o\""}, 977},
        {{"PgDn", "\"j\"", "Space"}, 24},
        {{"PgDn", "F1", "Space"}, 24},
        {{"PgDn", "\"5\"", "Space"}, 24},         // autoscroll stopped before its first line
        {{"PgDn", "\"p\"", "\"n\""}, 24},       // prints, never scrolls down
        {{"PgDn", "\"s\"", "Enter", "Space"}, 977},   // nothing found: the last page
        {{"PgDn", "Ctrl-Q", "\"f\"", "Enter", "Space"}, 977},
        {{"PgDn", "Ctrl-Q", "Ctrl-F", "Enter", "Space"}, 977},
        {{"\"x\"", "Space", "Enter", "Tab"}, 1},
        {{"\"q\""}, 0},
        {{"\"Q\""}, 0},
        {{"Esc"}, 0},
        {{"PgDn", "Ctrl-E"}, 23},
        {{"Ctrl-X"}, 2},
        {{"PgDn", "PgDn", "Ctrl-R"}, 24},
        {{"PgDn", "Ctrl-Q", "\"r\""}, 1},
        {{"PgDn", "Ctrl-Q", "Ctrl-R"}, 1},
        {{"Ctrl-Q", "\"c\""}, 977},
        {{"Ctrl-Q", "Ctrl-C"}, 977},
        {{"Ctrl-K", "\"x\""}, 0},
        {{"Ctrl-K", "Ctrl-X"}, 0},
        {{"Ctrl-K", "\"y\""}, 1},
        {{"Ctrl-K", "Down"}, 2},     // an extended key after Ctrl-K still acts
    };
    book::Folder f;
    book::one_chapter(f, book::numbered(1000));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.keys));
        con::VirtualResult r = book::run(f, "Enter " + typed(c.keys));
        if (c.top == 0) {
            EXPECT_TRUE(in_menu(r.last()));
        } else {
            EXPECT_EQ(page(r.last()), numbered_page(c.top, c.top + 23));
        }
    }
}

TEST(Viewer, ColourKeysWrapAndShow) {
    struct Case {
        std::vector<std::string> keys;
        int maintext, mainback, wintext, winback;
    };
    const std::vector<Case> cases = {
        {{"Left"}, 0, 14, 15, 1},
        {{"F3", "F3"}, 0, 13, 15, 1},
        {{"Right"}, 0, 0, 15, 1},   // 15 + 1 wraps to 0
        {{"F4", "F4"}, 0, 1, 15, 1},
        {{"F5"}, 15, 15, 15, 1},    // 0 - 1 wraps to 15
        {{"F6"}, 1, 15, 15, 1},
        {{"F7"}, 0, 15, 15, 0},
        {{"F7", "F7"}, 0, 15, 15, 15},
        {{"F8"}, 0, 15, 15, 2},
        {{"F9"}, 0, 15, 14, 1},
        {{"F10"}, 0, 15, 0, 1},
    };
    book::Folder f;
    book::one_chapter(f, book::numbered(30));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.keys));
        // From the last page: there no buffer move redraws the status line,
        // so F7-F10 must show their colours themselves.
        con::VirtualResult r = book::run(f, "Enter " + typed(std::vector<std::string>{"PgDn"} + c.keys));
        EXPECT_EQ(vermo::MAINTEXT, c.maintext);
        EXPECT_EQ(vermo::MAINBACK, c.mainback);
        EXPECT_EQ(vermo::WINTEXT, c.wintext);
        EXPECT_EQ(vermo::WINBACK, c.winback);
        const con::Snapshot& s = r.last();
        EXPECT_EQ(s.cell(1, 1).attr, c.maintext | (c.mainback & 7) << 4);
        EXPECT_EQ(s.cell(24, 80).attr, c.maintext | (c.mainback & 7) << 4);
        EXPECT_EQ(s.cell(25, 1).attr, c.wintext | (c.winback & 7) << 4);
        EXPECT_EQ(page(s), numbered_page(7, 30));
    }
    // The colours chosen while reading stay for the menu's boxes.
    con::VirtualResult r = book::run(f, "Enter " + typed({"F8", "F9", "Esc"}));
    EXPECT_EQ(r.last().cell(4, 57).attr, 0x62);   // the bar: WINBACK 2 on WINTEXT 14
    EXPECT_EQ(r.last().cell(5, 57).attr, 0x2e);   // QUIT: WINTEXT on WINBACK
    EXPECT_EQ(r.last().cell(3, 54).attr, 0x2a);   // frame: BORDER on WINBACK
}

// The blinking loading line stands while the buffer moves; the page is
// drawn after the moves.
TEST(Viewer, LoadingLineDuringAMove) {
    book::Folder f;
    book::one_chapter(f, book::numbered(1000));
    con::VirtualOptions options;
    options.dir = f.path();
    // A move on its own, as End makes it: the screen as the move leaves it.
    con::VirtualResult r = con::run_virtual(
        [] {
            vermo::MAINTEXT = 0;
            vermo::MAINBACK = 15;
            vermo::WINTEXT = 15;
            vermo::WINBACK = 1;
            vermo::MUSICON = false;
            vermo::FIRSTTIME = true;
            ASSERT_TRUE(vermo::INFILE.open(con::files_folder(), "chapter.txt"));
            vermo::GETFIRST();
            vermo::WAIT();
            vermo::GETMORE();
            EXPECT_TRUE(vermo::MORE);
            vermo::INFILE.close();
        },
        options);
    const con::Snapshot& s = r.last();
    EXPECT_EQ(row(s, 25), "                      Loading file, please wait one moment");
    EXPECT_EQ(s.cell(25, 23).attr, 0x9f);   // blinking WINTEXT on WINBACK
    EXPECT_EQ(page(s), numbered_page(1, 24));
    r = book::run(f, "Enter End");
    EXPECT_EQ(page(r.last()), numbered_page(977, 1000));
    EXPECT_EQ(row(r.last(), 25), kStatus);
}

TEST(Viewer, KeysTypedWhileTheBufferMoves) {
    book::Folder f;
    book::one_chapter(f, book::numbered(1000));
    // An Esc typed during End's moves is left in U: the view ends after the pass.
    con::VirtualResult r = book::run(f, "Enter burst{ End Esc } shot");
    EXPECT_TRUE(in_menu(r.shots[0]));
    EXPECT_EQ(vermo::LIMIT, 100);
    // Keys typed during the first load wait for the key loop.
    r = book::run(f, "burst{ Enter Down Down }");
    EXPECT_EQ(page(r.last()), numbered_page(3, 26));
    // Keys typed ahead of a pass that moves the buffer, back or forward, are
    // gone when the move ends: the page stays where the move left it.
    r = book::run(f, "Enter " + typed({"End", "PgUp", "PgUp", "PgUp"}) + "burst{ PgUp Down Down }");
    EXPECT_EQ(page(r.last()), numbered_page(901, 924));
    EXPECT_EQ(vermo::FILECOUNT, 1000);
    r = book::run(f, "Enter " + typed(times("PgDn", 15)) + "burst{ PgDn Down Down }");
    EXPECT_EQ(page(r.last()), numbered_page(369, 392));
    EXPECT_EQ(vermo::FILECOUNT, 700);
}

// The viewer's state and screen after a pass of the key loop.
struct ViewState {
    int dc, limit;
    std::int64_t filecount;
    bool more, less;
    std::uint8_t u;
    std::vector<std::string> buffer;
    std::string screen;
    bool operator==(const ViewState&) const = default;
};
std::ostream& operator<<(std::ostream& o, const ViewState& v) {
    return o << "DC " << v.dc << " LIMIT " << v.limit << " FILECOUNT " << v.filecount << " MORE " << v.more
             << " LESS " << v.less << " U " << int(v.u);
}
ViewState pass(const std::vector<std::uint8_t>& scans, bool esc_typed_meanwhile = false) {
    for (std::uint8_t scan : scans) {
        con::keys().push(con::KeyCode::scan(scan));
        if (esc_typed_meanwhile) con::keys().push(con::KeyCode::character(27));
        vermo::DISPLAYPASS();
        con::keys().clear();   // an Esc that no move threw away
    }
    ViewState v{vermo::DC, vermo::LIMIT, vermo::FILECOUNT, vermo::MORE, vermo::LESS, vermo::U, {}, {}};
    const int last = std::min(vermo::LIMIT, vermo::kBufferLines);
    for (int i = 1; i <= last; ++i) v.buffer.emplace_back(vermo::THING[i].view());
    for (const con::Cell& c : con::screen().cells()) {
        v.screen += static_cast<char>(c.ch);
        v.screen += static_cast<char>(c.attr);
    }
    return v;
}

// Once End has counted the chapter, End goes to its last buffer from the
// kept offsets: the same positions, buffer, screen and thrown-away keys as
// the count, from wherever it starts; a chapter grown meanwhile is counted.
TEST(Viewer, EndOnceTheLengthIsKnown) {
    using con::scan::End;
    using con::scan::Home;
    using con::scan::PgDn;
    using con::scan::PgUp;
    const std::vector<std::vector<std::uint8_t>> starts = {
        {}, std::vector<std::uint8_t>(20, PgDn), std::vector<std::uint8_t>(40, PgDn), {End, PgUp, PgUp, PgUp, PgUp, PgUp}};
    for (int lines : {400, 401, 699, 700, 701, 1000, 1299, 1300, 1301, 4321}) {
        book::Folder f;
        book::one_chapter(f, book::numbered(lines));
        con::VirtualOptions options;
        options.dir = f.path();
        con::run_virtual(
            [&] {
                vermo::MUSICON = false;
                ASSERT_TRUE(vermo::INFILE.open(con::files_folder(), "chapter.txt"));
                for (std::size_t s = 0; s < starts.size(); ++s) {
                    for (bool esc : {false, true}) {
                        SCOPED_TRACE(testing::Message() << lines << " lines, start " << s << (esc ? ", Esc typed" : ""));
                        vermo::forget_chapter_index();
                        pass({Home});
                        pass(starts[s]);
                        const ViewState counted = pass({End}, esc);
                        pass({Home});
                        pass(starts[s]);
                        const ViewState known = pass({End}, esc);
                        EXPECT_EQ(known, counted);
                        if (s == 0) {
                            EXPECT_EQ(counted.u, esc ? 27 : 79);   // End moved the buffer
                        }
                        expect_buffer_consistent();
                    }
                }
                // Lines added to the chapter since it was counted.
                f.write("chapter.txt", book::numbered(lines + 350));
                pass({Home});
                const ViewState grown = pass({End});
                EXPECT_EQ(vermo::FILECOUNT - 400 + grown.limit, lines + 350);
                expect_buffer_consistent();
                vermo::INFILE.close();
            },
            options);
    }
}

TEST(Viewer, ReadErrorAfterTheOpenEndsTheChapter) {
    book::Folder f;
    book::one_chapter(f, "");
    ::unlink((f.path() + "/chapter.txt").c_str());
    f.symlink("chapter.txt", "/proc/self/mem");
    con::VirtualResult r = book::run(f, "Enter shot " + typed({"End", "Home", "Esc"}));
    EXPECT_EQ(page(r.shots[0]), std::string(24, '\n'));
    EXPECT_EQ(row(r.shots[0], 25), kStatus);
    EXPECT_TRUE(in_menu(r.last()));   // and back in the menu
}

// A read that fails further on ends the chapter there: End, which counts
// the chapter and then reads its last lines again, shows those before the
// failed read, in a line or at its start; Home the first page.
TEST(Viewer, ReadErrorInTheChapterEndsItThere) {
    const std::string text = book::numbered(5000);
    const std::size_t line_3001 = text.find("Line 3001\n");
    struct Case {
        const char* what;
        std::uint64_t bad_from;   // reads fail from this offset on
        std::string end_page;
    };
    const std::vector<Case> cases = {
        {"at a line's start", line_3001, numbered_page(2977, 3000)},
        {"in a line", line_3001 + 7, numbered_page(2978, 3000).substr(0, 23 * 10) + "Line 30\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        book::Folder f;
        book::one_chapter(f, text);
        const book::FailingReads bad(f.path() + "/chapter.txt", c.bad_from);
        con::VirtualResult r = book::run(f, "Enter End shot Home shot Esc");
        ASSERT_EQ(r.shots.size(), 3u);
        EXPECT_EQ(page(r.shots[0]), c.end_page);
        EXPECT_EQ(row(r.shots[0], 25), kStatus);
        EXPECT_EQ(page(r.shots[1]), numbered_page(1, 24));
        EXPECT_TRUE(in_menu(r.last()));
    }
}

// ---- sounds of the viewer ---------------------------------------------------

// How often the generator took this frequency for this long: 100 Hz for
// 5 ms starts a rise, for 2 ms ends a fall, 1000 Hz for 80 ms starts a
// twinkle, 50 Hz for 20 ms ends a click.
int count_tone(const con::VirtualResult& r, unsigned hz, long ms) {
    int n = 0;
    for (std::size_t i = 0; i + 1 < r.tones.size(); ++i)
        n += r.tones[i].hz == hz && r.tones[i + 1].at - r.tones[i].at == con::ms_to_units(static_cast<std::uint64_t>(ms));
    return n;
}
int rises(const con::VirtualResult& r) { return count_tone(r, 100, 5); }
int falls(const con::VirtualResult& r) { return count_tone(r, 100, 2); }
int twinkles(const con::VirtualResult& r) { return count_tone(r, 1000, 80); }
int clicks(const con::VirtualResult& r) { return count_tone(r, 50, 20); }

TEST(Viewer, SoundsAndTheTKey) {
    book::Folder f;
    book::Config cfg;
    cfg.sound = "";
    cfg.chapters = {"Long", "Short"};
    cfg.files = {"long.txt", "short.txt"};
    f.write("BOOK.CFG", cfg.text());
    f.write("long.txt", book::numbered(30));
    f.write("short.txt", book::numbered(23));

    // 30 lines: the first page comes early, with a rise after the one of
    // start-up; the twinkle as keys are taken; a fall on leaving.
    con::VirtualResult r = book::run(f, "+500 Enter +500 Esc +500");
    EXPECT_EQ(rises(r), 2);
    EXPECT_EQ(twinkles(r), 1);
    EXPECT_EQ(falls(r), 1);
    EXPECT_EQ(clicks(r), 2);
    // 23 lines: no early page, no rise.
    r = book::run(f, "+500 Down Enter +500 Esc +500");
    EXPECT_EQ(rises(r), 1);
    EXPECT_EQ(twinkles(r), 1);
    EXPECT_EQ(falls(r), 1);
    EXPECT_EQ(clicks(r), 3);

    // T with sound on clicks, then switches it off; T again switches it on
    // without a click; the next key clicks.
    r = book::run(f, "+500 Enter +500 " + typed({"\"T\"", "Down", "\"T\""}));
    EXPECT_TRUE(vermo::MUSICON);
    EXPECT_EQ(clicks(r), 2);   // Enter, the first T
    r = book::run(f, "+500 Enter +500 " + typed({"\"t\"", "Down", "\"t\"", "Down"}));
    EXPECT_EQ(clicks(r), 3);   // Enter, the first t, the last Down
}

}  // namespace
