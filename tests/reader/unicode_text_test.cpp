// Books written today in any script: where the screen shows Unicode cells
// (the virtual platform draws them, as the UTF-8 terminal does), a UTF-8
// chapter's characters are cells of their own, normalised, by their
// display width, right-to-left lines in display order; the search folds
// every script's case and finds a letter typed without marks with them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/book_fixture.h"
#include "reader/state.h"

namespace {

using book::row;
using book::repeat;

const std::string kHan = "\xe4\xb8\xad";   // 中, a wide character

TEST(UnicodeText, EachScriptShowsItsOwnCharacters) {
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> rows;   // the first rows on screen
    };
    const std::vector<Case> cases = {
        {"Russian", "Съешь же ещё этих мягких булок\n", {"Съешь же ещё этих мягких булок"}},
        {"Greek", "Ξεσκεπάζω την ψυχοφθόρα\n", {"Ξεσκεπάζω την ψυχοφθόρα"}},
        {"Czech, composed", "Příliš žluťoučký kůň\n", {"Příliš žluťoučký kůň"}},
        // e followed by U+0301 is é, one letter; a mark with no composed
        // form stays with its base, in its cell.
        {"Czech, decomposed", "Pr\u030ci\u0301lis\u030c kôn\n", {"Příliš kôn"}},
        {"curly quotes and dashes", "“quoted” — ‘it’s’…\n", {"“quoted” — ‘it’s’…"}},
        // 41 wide characters are 82 columns: the row breaks after 40.
        {"Chinese", repeat(kHan, 41) + "\n", {repeat(kHan, 40), kHan}},
        {"a wide character at the row's end goes to the next", repeat("x", 79) + kHan + "\n",
         {repeat("x", 79), kHan}},
        // Text without blanks breaks between wide characters, not at the
        // blanks before it.
        {"an indented line of wide characters", "  " + repeat(kHan, 45) + " end\n",
         {"  " + repeat(kHan, 39), repeat(kHan, 6) + " end"}},
        {"Japanese with a mark that composes and one that does not", "か\u3099か\u309aき\n",
         {"が" "か\u309aき"}},
        {"an emoji", "Emoji: 😀 done\n", {"Emoji: 😀 done"}},
        {"zero-width characters make no cell", "zero\u200bwidth\u2060 end\n", {"zerowidth end"}},
        // Right to left: display order, against the right margin.
        {"Hebrew", "שלום עולם 123\n", {repeat(" ", 67) + "123 םלוע םולש"}},
        {"Hebrew with Latin after a left-to-right start", "Hebrew: שלום (עולם)\n", {"Hebrew: (םלוע) םולש"}},
        // Arabic in its joined forms (the presentation forms of each letter).
        {"Arabic", "Arabic: سلام\n", {"Arabic: \uFEE1\uFE8E\uFEE0\uFEB3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        book::Folder f;
        book::one_chapter(f, c.bytes);
        book::expect_rows(book::run(f, "Enter").last(), c.rows);
    }
}

// A cell keeps the PC's byte beside its character: the host that cannot
// draw it draws that.  A wide character's right half is a cell of its own.
TEST(UnicodeText, CellsKeepThePcByteAndWideHalves) {
    book::Folder f;
    book::one_chapter(f, "č" + kHan + "ж é\n");
    const con::Snapshot s = book::run(f, "Enter").last();
    EXPECT_EQ(s.cell(1, 1).ch, 'c');
    EXPECT_EQ(s.cell_text(s.cell(1, 1)), "č");
    EXPECT_EQ(s.cell(1, 2).ch, 254);
    EXPECT_EQ(s.cell_text(s.cell(1, 2)), kHan);
    EXPECT_TRUE(s.cell(1, 3).wide_trail());
    EXPECT_EQ(s.cell(1, 4).ch, 254);
    EXPECT_EQ(s.cell_text(s.cell(1, 4)), "ж");
    // é is the code page's own: a plain cell, as in a PC chapter.
    EXPECT_EQ(s.cell(1, 6).ch, 130);
    EXPECT_TRUE(s.cell(1, 6).plain());
    // The colours are the page's, on both halves.
    EXPECT_EQ(s.cell(1, 2).attr, s.cell(1, 1).attr);
    EXPECT_EQ(s.cell(1, 3).attr, s.cell(1, 1).attr);
}

// VERMO_PC_LOOK keeps the PC's rules for the same chapter.
TEST(UnicodeText, ThePcLookOnRequest) {
    book::Folder f;
    book::one_chapter(f, "Příliš " + repeat(kHan, 41) + " ж\n");
    ::setenv("VERMO_PC_LOOK", "1", 1);
    const con::Snapshot pc = book::run(f, "Enter").last();
    ::unsetenv("VERMO_PC_LOOK");
    EXPECT_EQ(row(pc, 1), "Prílis " + repeat("■", 41) + " ■");
    for (int c = 1; c <= 80; ++c) EXPECT_TRUE(pc.cell(1, c).plain());
    const con::Snapshot now = book::run(f, "Enter").last();
    EXPECT_EQ(row(now, 1), "Příliš " + repeat(kHan, 36));
    EXPECT_EQ(row(now, 2), repeat(kHan, 5) + " ж");
}

// Rows by display width count as the page's lines everywhere: End, the
// buffer's moves there and back, the kept offsets.  Lines of a number and
// 40 wide characters take two rows each, as lines of a number and 80 é do
// by the PC's rules, so both chapters show the same rows after the same
// keys.
std::string row_numbers(const con::Snapshot& s) {
    std::string out;
    for (int r = 1; r <= 24; ++r) {
        const std::string t = row(s, r);
        std::size_t n = 0;
        while (n < t.size() && t[n] >= '0' && t[n] <= '9') ++n;
        out += (n > 0 ? t.substr(0, n) : std::string("-")) + " ";
    }
    return out;
}

TEST(UnicodeText, RowsByWidthAcrossTheBuffer) {
    std::string wide, narrow;
    for (int i = 1; i <= 700; ++i) {
        wide += std::to_string(i) + repeat(kHan, 40) + "\n";
        narrow += std::to_string(i) + repeat("é", 80) + "\n";
    }
    book::Folder f, g;
    book::one_chapter(f, wide);
    book::one_chapter(g, narrow);
    std::vector<std::string> scripts = {"Enter End", "Enter End Home", "Enter End PgUp PgUp Up"};
    std::string moves = "Enter";
    for (int i = 0; i < 30; ++i) moves += " PgDn";
    for (int i = 0; i < 25; ++i) moves += " PgUp";
    scripts.push_back(moves);
    for (const std::string& keys : scripts) {
        SCOPED_TRACE(keys);
        const con::Snapshot w = book::run(f, keys).last();
        ::setenv("VERMO_PC_LOOK", "1", 1);
        const con::Snapshot n = book::run(g, keys).last();
        ::unsetenv("VERMO_PC_LOOK");
        EXPECT_EQ(row_numbers(w), row_numbers(n));
    }
    const con::Snapshot end = book::run(f, "Enter End").last();
    EXPECT_EQ(row(end, 23), "700" + repeat(kHan, 38));
    EXPECT_EQ(row(end, 24), repeat(kHan, 2));
}

// The search in each script: case folded by Unicode, marks ignored where
// the typed text has none.
TEST(UnicodeText, SearchInEachScript) {
    const std::string chapter =
        "first line\n"
        "Съешь же ещё этих МЯГКИХ булок\n"
        "Ξεσκεπάζω την ΨΥΧΟΦΘΌΡΑ\n"
        "Příliš žluťoučký kůň\n"
        "Pr\u030ci\u0301lis\u030c decomposed\n"
        "漢字かな交じり文\n"
        "Straße und FLUSS\n"
        "שָׁלוֹם עולם\n"
        "مرحبا بالعالم\n";
    struct Case {
        const char* what;
        std::string typed;
        int row;   // the highlighted row (the match's line), 0: nothing found
        std::string line;
    };
    const std::vector<Case> cases = {
        {"Russian, either case", "мягких", 2, "Съешь же ещё этих МЯГКИХ булок"},
        {"Russian: е finds ё", "еще", 2, "Съешь же ещё этих МЯГКИХ булок"},
        {"Greek, final sigma and accent folded", "ψυχοφθορα", 3, "Ξεσκεπάζω την ΨΥΧΟΦΘΌΡΑ"},
        {"Czech without marks finds both forms", "prilis", 4, "Příliš žluťoučký kůň"},
        {"Czech with its marks", "ŽLUŤOUČKÝ", 4, "Příliš žluťoučký kůň"},
        {"a typed mark finds only that mark", "kun", 4, "Příliš žluťoučký kůň"},
        {"Chinese", "交じり", 6, "漢字かな交じり文"},
        {"German sharp s folds to ss", "strasse", 7, "Straße und FLUSS"},
        {"Hebrew without its points", "שלום", 8, ""},
        {"Arabic", "بالعالم", 9, ""},
        {"nothing", "ничего", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        book::Folder f;
        book::one_chapter(f, chapter);
        const con::Snapshot s = book::run(f, "Enter \"S\" \"" + c.typed + "\" Enter").last();
        int lit = 0;
        for (int r = 1; r <= 24; ++r)
            if (s.cell(r, 1).attr == 0x0f || s.cell(r, 80).attr == 0x0f) lit = r;
        EXPECT_EQ(lit, c.row);
        if (c.row != 0 && !c.line.empty()) {
            EXPECT_EQ(row(s, c.row), c.line);
        }
        if (c.row == 0) {
            EXPECT_NE(row(s, 25).find("Nothing found."), std::string::npos);
        }
    }
    // Typed with its marks, "kůň" does not find "kun" (in a UTF-8 chapter:
    // a code page 437 one is searched by the PC's rules, in which a letter
    // the code page lacks is typed as its base letter).
    book::Folder f;
    book::one_chapter(f, "kun ж\n");
    const con::Snapshot s = book::run(f, "Enter \"S\" \"kůň\" Enter").last();
    EXPECT_NE(row(s, 25).find("Nothing found."), std::string::npos);
}

// A search past the buffer in a long UTF-8 chapter, whose lines after the
// buffer are tried side by side before their rows are read: each match is
// found where the row-by-row search finds it, in a line of ASCII or beyond,
// across a row break, across a tab's blanks; a failed search leaves the page at
// the end, as in the PC's look, which searches row by row.
TEST(UnicodeText, SearchPastTheBuffer) {
    const std::string wrapped = repeat("abcd ", 14) + "alpha zyzzyva tail";
    struct Case {
        const char* what;
        std::string line;    // line 2500 of 3000
        std::string typed;
        std::string lit;     // the highlighted row, "" for nothing found
    };
    const std::vector<Case> cases = {
        {"a line of ASCII", "the zyzzyva here", "ZYZZYVA", "the zyzzyva here"},
        {"a line beyond ASCII", "Příliš zyzzyva", "zyzzyva", "Příliš zyzzyva"},
        {"a letter without its mark", "un café noir", "cafe", "un café noir"},
        {"across a row break", wrapped, "alpha zyzzyva", repeat("abcd ", 14) + "alpha"},
        {"after a tab's blanks", "one\tzyzzyva", "e     zyz", "one     zyzzyva"},
        {"nothing", "no such word", "zyzzyva", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string chapter;
        for (int i = 1; i <= 3000; ++i) chapter += (i == 2500 ? c.line : "Line " + std::to_string(i) + " é of prose") + "\n";
        book::Folder f;
        book::one_chapter(f, chapter);
        const std::string keys = "Enter \"S\" \"" + c.typed + "\" Enter";
        const con::Snapshot s = book::run(f, keys).last();
        int lit = 0;
        for (int r = 1; r <= 24; ++r)
            if (s.cell(r, 1).attr == 0x0f || s.cell(r, 80).attr == 0x0f) lit = r;
        if (c.lit.empty()) {
            EXPECT_EQ(lit, 0);
            EXPECT_NE(row(s, 25).find("Nothing found."), std::string::npos);
            const con::Snapshot after = book::run(f, keys + " \" \"").last();
            ::setenv("VERMO_PC_LOOK", "1", 1);
            const con::Snapshot pc = book::run(f, keys + " \" \"").last();
            ::unsetenv("VERMO_PC_LOOK");
            for (int r = 1; r <= 24; ++r) EXPECT_EQ(row(after, r), row(pc, r)) << "row " << r;
            EXPECT_EQ(row(after, 24), "Line 3000 é of prose");
        } else {
            ASSERT_NE(lit, 0);
            EXPECT_EQ(row(s, lit), c.lit);
        }
    }
}

// What is typed in any script is echoed whole in the question box.
TEST(UnicodeText, TheQuestionTakesAnyScript) {
    book::Folder f;
    book::one_chapter(f, "text\n");
    const con::Snapshot s = book::run(f, "Enter \"S\" \"жč" + kHan + "x\" Backspace shot").shots[0];
    std::string box;
    for (int r = 1; r <= 25; ++r)
        if (row(s, r).find("ж") != std::string::npos) box = row(s, r);
    EXPECT_NE(box.find("жč" + kHan), std::string::npos);
    EXPECT_EQ(box.find("x"), std::string::npos);
}

}  // namespace

namespace {

// The printer gets a UTF-8 chapter's own characters, normalised, in rows
// of 70 columns; a row of ASCII as before.
TEST(UnicodeText, PrintingKeepsTheCharacters) {
    book::Folder f;
    book::one_chapter(f, "plain\nPr\u030ci\u0301lis\u030c ж\t|\n" + repeat(kHan, 36) + "\n");
    const con::VirtualResult r = book::run(f, "Enter \"p\" \"y\" shot");
    // The tab goes to column 16 as on the screen.
    EXPECT_EQ(r.printer, "plain\r\nPříliš ж" + std::string(8, ' ') + "|\r\n" + repeat(kHan, 35) + "\r\n" + kHan + "\r\n");
    EXPECT_EQ(r.print_jobs, 1);
}

}  // namespace

namespace menu_titles {

int chars(const std::string& s) {
    int n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

// Where a text stands on the screen, row and column; {0, 0} where nowhere.
std::pair<int, int> where(const con::Snapshot& s, const std::string& text) {
    const int n = chars(text);
    for (int r = 1; r <= 25; ++r)
        for (int c = 1; c + n - 1 <= 80; ++c)
            if (s.text(r, c, n) == text) return {r, c};
    return {0, 0};
}

}  // namespace menu_titles

// A UTF-8 BOOK.CFG's title lines and chapter titles show their own
// characters in the title box and the menu, in the cells, colours and bar
// of their code page 437 bytes, which the PC's look shows as before.
TEST(UnicodeText, TitlesAndMenuEntriesShowTheirOwnCharacters) {
    using menu_titles::where;
    const std::vector<std::string> titles = {"Война и мир", "Příliš žluťoučký kůň"};
    const std::vector<std::string> chapters = {"Глава первая", "Kapitola čtvrtá", "Ёлка"};
    book::Folder f;
    book::Config cfg;
    cfg.titles = titles;
    cfg.chapters = chapters;
    cfg.files = {"a.txt", "b.txt", "c.txt"};
    f.write("BOOK.CFG", cfg.text());
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) f.write(name, "text\n");
    const std::string keys = "shot Down shot";
    const con::VirtualResult now = book::run(f, keys);
    ::setenv("VERMO_PC_LOOK", "1", 1);
    const con::VirtualResult pc = book::run(f, keys);
    ::unsetenv("VERMO_PC_LOOK");
    ASSERT_GE(now.shots.size(), 2u);
    ASSERT_GE(pc.shots.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const con::Snapshot& a = now.shots[i];
        const con::Snapshot& b = pc.shots[i];
        EXPECT_EQ(a.attrs_text(), b.attrs_text());
        for (int r = 1; r <= 25; ++r)
            for (int c = 1; c <= 80; ++c) ASSERT_EQ(a.cell(r, c).ch, b.cell(r, c).ch) << r << "," << c;
        for (const std::string& t : titles) {
            EXPECT_NE(where(a, t).first, 0) << t;
            EXPECT_EQ(where(b, t).first, 0) << t;
        }
        for (const std::string& t : chapters) {
            EXPECT_NE(where(a, t).first, 0) << t;
            EXPECT_EQ(where(b, t).first, 0) << t;
        }
        EXPECT_NE(where(b, "Kapitola ctvrtá").first, 0);   // č as its base letter, á the PC's own
    }
    // The bar moves from the first chapter to the second, over their own
    // characters.
    const auto first = where(now.shots[0], chapters[0]), second = where(now.shots[0], chapters[1]);
    const int bar = now.shots[0].cell(first.first, first.second).attr;
    const int plain = now.shots[0].cell(second.first, second.second).attr;
    EXPECT_NE(bar, plain);
    EXPECT_EQ(now.shots[1].cell(first.first, first.second).attr, plain);
    EXPECT_EQ(now.shots[1].cell(second.first, second.second).attr, bar);
}

// A wide character takes two columns of its title's box and of the menu,
// which grow to hold them; a right-to-left title is shown in display
// order in its place.  The PC's look keeps a byte a character.
TEST(UnicodeText, WideAndRightToLeftTitlesTakeTheirCells) {
    book::Folder f;
    book::Config cfg;
    cfg.titles = {"中文的书名字"};
    cfg.chapters = {"שלום עולם", "书 and 书"};
    cfg.files = {"a.txt", "b.txt"};
    f.write("BOOK.CFG", cfg.text());
    for (const char* name : {"a.txt", "b.txt"}) f.write(name, "text\n");
    const auto row_with = [](const con::Snapshot& s, const std::string& text) {
        for (int r = 1; r <= 25; ++r)
            if (s.row_utf8(r).find(text) != std::string::npos) return r;
        return 0;
    };
    const con::VirtualResult now = book::run(f, "shot Down shot");
    ASSERT_GE(now.shots.size(), 2u);
    const con::Snapshot& menu = now.shots[1];
    EXPECT_NE(row_with(menu, "║ 中文的书名字 ║"), 0) << menu.screen_text();
    EXPECT_NE(row_with(menu, "║ םלוע םולש ║"), 0) << menu.screen_text();
    const int entry = row_with(menu, "║ 书 and 书 ║");
    ASSERT_NE(entry, 0) << menu.screen_text();
    int han = 0;
    for (int c = 41; c <= 80 && han == 0; ++c)   // the menu, right of the title box
        if (menu.cell_text(menu.cell(entry, c)) == "书") han = c;
    ASSERT_NE(han, 0);
    EXPECT_TRUE(menu.cell(entry, han + 1).wide_trail());
    // The bar, on the second entry, covers both halves.
    EXPECT_EQ(menu.cell(entry, han + 1).attr, menu.cell(entry, han).attr);
    EXPECT_NE(menu.cell(entry, han).attr, now.shots[0].cell(entry, han).attr);

    ::setenv("VERMO_PC_LOOK", "1", 1);
    const con::Snapshot pc = book::run(f, "shot").shots.at(0);
    ::unsetenv("VERMO_PC_LOOK");
    EXPECT_NE(row_with(pc, "║ ■■■■■■ ║"), 0) << pc.screen_text();
    EXPECT_NE(row_with(pc, "■■■■ ■■■■"), 0) << pc.screen_text();
    EXPECT_NE(row_with(pc, "■ and ■"), 0) << pc.screen_text();
}
