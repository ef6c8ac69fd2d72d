// The search: the question and its typed line, the case rule, matches shown
// in their context one after another, stopping at one, and the end of the
// scan.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/book_fixture.h"
#include "reader/search.h"
#include "reader/viewer.h"

namespace {

using book::numbered_page;
using book::page;
using book::row;
using book::repeat;

const char* const kStatus = "     Use arrows & Page keys. Press <F1> for Help & Options. <Esc> to Quit.";
const char* const kNothing = "     Nothing found.                               Press any key to continue.";
const char* const kPrompt = "        Press [Enter] to continue search. Press any other key to cancel.";

// The search text typed as keys: "S", the text, Enter.
std::string search(const std::string& text) {
    std::string keys = "\"S\" ";
    if (!text.empty()) keys += "\"" + text + "\" ";
    return keys + "Enter ";
}

// The file line shown on the highlighted row of a match, and that row.
struct Match {
    int row = 0;
    std::string text;
};
Match highlighted(const con::Snapshot& s) {
    for (int r = 1; r <= 24; ++r)
        if (s.cell(r, 1).attr == 0x0f) return {r, row(s, r)};   // MAINBACK 15 on MAINTEXT 0
    return {};
}

// The shots taken by the script that show a match, in order.
std::vector<Match> matches(const con::VirtualResult& r) {
    std::vector<Match> out;
    for (std::size_t i = 0; i + 1 < r.shots.size(); ++i)
        if (row(r.shots[i], 25) == kPrompt) out.push_back(highlighted(r.shots[i]));
    return out;
}

std::string line_text(int line, int at) { return "Line " + std::to_string(line) + (line == at ? " needle" : ""); }

// Lines "Line 1" ... with the words given placed on their lines.
std::string chapter(int lines, const std::vector<std::pair<int, std::string>>& words) {
    std::string out;
    for (int i = 1; i <= lines; ++i) {
        std::string line = "Line " + std::to_string(i);
        for (const auto& [at, w] : words)
            if (at == i) line += " " + w;
        out += line + "\n";
    }
    return out;
}

TEST(Search, TheQuestionAndItsTypedLine) {
    book::Folder f;
    book::one_chapter(f, book::numbered(30));
    con::VirtualResult r = book::run(f, "Enter PgDn \"S\" \"abcd\" Backspace shot \"e\" Esc shot \"xyz\" shot");
    ASSERT_EQ(r.shots.size(), 4u);
    const con::Snapshot& s = r.shots[0];
    EXPECT_EQ(row(s, 5), std::string(9, ' ') + "╔" + repeat("═", 62) + "╗");
    EXPECT_EQ(row(s, 8), std::string(8, ' ') + "█╚" + repeat("═", 62) + "╝");
    EXPECT_EQ(s.text(6, 12, 60), std::string(16, ' ') + "What are you looking for? " + std::string(18, ' '));
    EXPECT_EQ(s.text(7, 12, 5), "abc  ");
    EXPECT_EQ(s.cell(7, 12).attr, 0x1f);   // WINTEXT on WINBACK
    EXPECT_EQ(row(s, 1), "");              // the reading area was cleared
    EXPECT_EQ(r.shots[1].text(7, 12, 5), "     ");   // Esc took back all
    EXPECT_EQ(r.shots[2].text(7, 12, 5), "xyz  ");
    EXPECT_EQ(row(r.shots[2], 25), kStatus);
    // The cursor is seen where the text goes while it is typed.
    EXPECT_TRUE(r.shots[2].cursor_shown);
    EXPECT_EQ(r.shots[2].cursor_row, 7);
    EXPECT_EQ(r.shots[2].cursor_col, 15);
}

TEST(Search, ALongTextScrollsTheQuestionAwayAndIsCutTo70) {
    book::Folder f;
    const std::string seventy = std::string(69, 'q') + "r";
    book::one_chapter(f, "Line 1 " + seventy + "\n");
    // 75 characters typed: the 60th fills the first row and scrolls it up.
    con::VirtualResult r = book::run(f, "Enter \"S\" \"" + seventy + "stuvw\" shot Enter shot");
    const con::Snapshot& s = r.shots[0];
    EXPECT_EQ(s.text(6, 12, 60), std::string(60, 'q'));
    EXPECT_EQ(s.text(7, 12, 15), std::string(9, 'q') + "rstuvw");
    EXPECT_EQ(vermo::SEARCHSTR.view(), std::string(69, 'Q') + "R");
    EXPECT_TRUE(s.cursor_shown);
    EXPECT_FALSE(r.shots[1].cursor_shown) << "hidden once the text is taken";
    // The line holds the first 70 only, so it matches.
    EXPECT_EQ(matches(r).size(), 1u);
    // No more than 126 characters are taken.
    r = book::run(f, "Enter \"S\" \"" + std::string(130, 'q') + "\" Backspace \"z\" shot");
    EXPECT_EQ(r.last().text(7, 12, 7), std::string(5, 'q') + "z ");
}

TEST(Search, CaseOfTheLettersAToZOnly) {
    book::Folder f;
    book::one_chapter(f, chapter(30, {{3, "The WORD"}, {5, "a wOrD here"}, {9, "swordfish"}, {12, "caf\x82"},
                                      {14, "CAF\x90"}, {16, "w0rd"}}));
    con::VirtualResult r = book::run(f, "Enter " + search("word") + "shot Enter shot Enter shot Enter shot");
    std::vector<Match> m = matches(r);
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0].text, "Line 3 The WORD");
    EXPECT_EQ(m[1].text, "Line 5 a wOrD here");
    EXPECT_EQ(m[2].text, "Line 9 swordfish");
    EXPECT_EQ(row(r.shots[3], 25), kNothing);
    // An accented letter matches only itself.
    r = book::run(f, "Enter \"S\" \"caf\" Byte-130 Enter shot Enter shot");
    m = matches(r);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].text, "Line 12 café");
}

TEST(Search, OverlappingMatchesEachShownAndSplitPhrasesNotFound) {
    book::Folder f;
    book::one_chapter(f, "xababax\nhello\nworld\n");
    con::VirtualResult r = book::run(f, "Enter " + search("aba") + "shot Enter shot Enter shot");
    std::vector<Match> m = matches(r);
    ASSERT_EQ(m.size(), 2u);   // at columns 2 and 4: the same line twice
    EXPECT_EQ(m[0].text, "xababax");
    EXPECT_EQ(m[1].text, "xababax");
    EXPECT_EQ(row(r.shots[2], 25), kNothing);

    r = book::run(f, "Enter " + search("hello world") + "shot");
    EXPECT_EQ(row(r.shots[0], 25), kNothing);
    EXPECT_EQ(page(r.shots[0]), std::string(24, '\n'));
}

TEST(Search, AnEmptyTextScansTheWholeChapterAndFindsNothing) {
    book::Folder f;
    book::one_chapter(f, book::numbered(1000));
    con::VirtualResult r = book::run(f, "Enter " + search("") + "shot Space");
    EXPECT_EQ(row(r.shots[0], 25), kNothing);
    EXPECT_EQ(r.shots[0].cell(25, 6).attr, 0x1f);
    // The viewer then shows the last page of the buffer.
    EXPECT_EQ(page(r.last()), numbered_page(977, 1000));
    EXPECT_EQ(row(r.last(), 25), kStatus);
    EXPECT_EQ(vermo::LIMIT, 100);
}

// The context around a match: ten lines above, the screen filled below, and
// never a line past the chapter's last.
TEST(Search, AMatchInItsContext) {
    struct Case {
        int lines, at;
        int row;          // where the match stands
        int last_shown;   // file line on the last row written
        int top_after;    // first line of the viewer's page once cancelled
    };
    const std::vector<Case> cases = {
        {100, 20, 11, 33, 10},
        {100, 4, 4, 24, 1},
        {100, 1, 1, 24, 1},
        {30, 18, 11, 30, 7},   // the last line written is the chapter's last
        {30, 19, 11, 30, 7},
        {30, 29, 11, 30, 7},   // second-to-last: the last line below it
        {30, 30, 11, 30, 7},   // the last: nothing below it
        {10, 10, 10, 10, 1},
    };
    book::Folder f;
    book::Config cfg;
    cfg.chapters = {"Other", "The Chapter"};
    cfg.files = {"other.txt", "chapter.txt"};
    f.write("BOOK.CFG", cfg.text());
    std::string other;
    for (int i = 1; i <= 400; ++i) other += "Other " + std::to_string(i) + "\n";
    f.write("other.txt", other);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lines << " lines, match at " << c.at);
        f.write("chapter.txt", chapter(c.lines, {{c.at, "needle"}}));
        // The other chapter first, so that the buffer holds its lines past
        // this chapter's end.
        con::VirtualResult r = book::run(f, "Enter End Esc Down Enter " + search("NEEDLE") + "shot Esc");
        ASSERT_EQ(r.shots.size(), 2u);
        const con::Snapshot& s = r.shots[0];
        EXPECT_EQ(highlighted(s).row, c.row);
        // The whole line highlighted, not the rest of its row.
        const int end = static_cast<int>(line_text(c.at, c.at).size());
        EXPECT_EQ(s.cell(c.row, end).attr, 0x0f);
        EXPECT_EQ(s.cell(c.row, end + 1).attr, 0x70);
        if (c.row > 1) {
            EXPECT_EQ(s.cell(c.row - 1, 1).attr, 0x70);
        }
        const int first = c.at - c.row + 1;
        for (int r2 = 1; r2 <= 24; ++r2) {
            const int line = first + r2 - 1;
            EXPECT_EQ(row(s, r2), line > c.last_shown ? "" : line_text(line, c.at)) << "row " << r2;
        }
        EXPECT_EQ(row(s, 25), kPrompt);
        EXPECT_EQ(s.cell(25, 16).attr, 0x9f);   // "Enter" blinks
        EXPECT_EQ(s.cell(25, 15).attr, 0x1f);
        EXPECT_EQ(s.cell(25, 21).attr, 0x1f);
        EXPECT_EQ(s.cell(25, 49).attr, 0x9f);   // "any other key" blinks
        EXPECT_EQ(s.cell(25, 61).attr, 0x9f);
        EXPECT_EQ(s.cell(25, 62).attr, 0x1f);
        // Cancelled: the viewer's page ends with the last line shown.
        for (int r2 = 1; r2 <= 24; ++r2) {
            const int line = c.top_after + r2 - 1;
            EXPECT_EQ(row(r.last(), r2), line > c.lines ? "" : line_text(line, c.at)) << "row " << r2;
        }
        EXPECT_EQ(row(r.last(), 25), kStatus);
    }
}

TEST(Search, ALongChapterMovesTheBufferAndStopsWhereCancelled) {
    book::Folder f;
    book::one_chapter(f, chapter(1000, {{30, "needle"}, {700, "needle"}}));
    // From the end of the chapter: each search starts at its first line.
    con::VirtualResult r = book::run(f, "Enter End " + search("needle") + "shot Enter shot Esc shot");
    std::vector<Match> m = matches(r);
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].text, "Line 30 needle");
    EXPECT_EQ(m[1].text, "Line 700 needle");
    EXPECT_EQ(m[1].row, 11);
    EXPECT_EQ(row(r.shots[1], 1), "Line 690");
    EXPECT_EQ(row(r.shots[1], 24), "Line 713");
    // Cancelled there: the viewer goes on from that page.
    EXPECT_EQ(row(r.shots[2], 1), "Line 690");
    EXPECT_EQ(row(r.shots[2], 24), "Line 713");
    EXPECT_EQ(vermo::FILECOUNT - 399 + vermo::DC - 1, 713);
    // Continued past the last match, the scan ends in "Nothing found.".
    r = book::run(f, "Enter " + search("needle") + "Enter Enter shot Space");
    EXPECT_EQ(row(r.shots[0], 25), kNothing);
    EXPECT_EQ(page(r.last()), numbered_page(977, 1000));
}

TEST(Search, CancellingWithAnArrowOnlyStops) {
    book::Folder f;
    book::one_chapter(f, chapter(100, {{50, "needle"}}));
    for (const char* key : {"Down", "PgDn", "Up", "\"x\""}) {
        SCOPED_TRACE(key);
        con::VirtualResult r = book::run(f, "Enter " + search("needle") + key + " shot");
        EXPECT_EQ(row(r.shots[0], 1), "Line 40");
        EXPECT_EQ(row(r.shots[0], 24), "Line 63");
        EXPECT_EQ(row(r.shots[0], 25), kStatus);
    }
}

// Keys typed ahead of the match prompt are thrown away before it reads one.
TEST(Search, KeysTypedAheadOfAMatchAreDiscarded) {
    book::Folder f;
    book::one_chapter(f, chapter(100, {{50, "needle"}, {60, "needle"}}));
    con::VirtualResult r = book::run(f, "Enter \"S\" \"needle\" burst{ Enter Esc Esc } shot");
    EXPECT_EQ(row(r.shots[0], 25), kPrompt);
    EXPECT_EQ(highlighted(r.shots[0]).text, "Line 50 needle");
}

}  // namespace
