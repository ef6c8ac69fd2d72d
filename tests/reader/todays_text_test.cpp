// Books written today in the PC's look (VERMO_PC_LOOK): chapters and
// BOOK.CFG in UTF-8 shown, searched and printed as code page 437, one
// character for one, beside the PC's files, which read as ever.  Without it
// the screen shows every script: unicode_text_test.cpp.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/book_fixture.h"
#include "reader/state.h"

namespace {

using book::Config;
using book::row;
using book::repeat;

const std::string kBom = "\xEF\xBB\xBF";

class TodaysText : public ::testing::Test {
protected:
    void SetUp() override { ::setenv("VERMO_PC_LOOK", "1", 1); }
    void TearDown() override { ::unsetenv("VERMO_PC_LOOK"); }
};

TEST_F(TodaysText, EachChapterIsReadInItsOwnEncoding) {
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> rows;   // the first rows on screen
    };
    const std::vector<Case> cases = {
        {"ASCII", "plain text\r\n", {"plain text"}},
        {"code page 437", "caf\x82 \xc9\xcd\xbb\n\xe9\xa9\n", {"café ╔═╗", "Θ⌐"}},
        {"UTF-8", "café “quoted” — ‘it’s’ – end… ½°±ß\n╔═╗ ░▒▓ α→π ♪\n",
         {"café \"quoted\" - 'it's' - end. ½°±ß", "╔═╗ ░▒▓ α→π ♫"}},
        {"UTF-8: spaces and characters without a glyph", "a\u00a0b\u2009c 日本 ✓ 😀\n", {"a b c ■■ ■ ■"}},
        // Letters the code page lacks: its letter with the mark, else the base.
        {"Czech, Polish, Hungarian and Romanian", "Výkonný editor: Łódź, zażółć gęślą jaźń; Őrség, ştiinţă\n",
         {"Vykonny editor: Lódz, zazólc gesla jazn; Örség, stiinta"}},
        // Letters with a stroke, and one whose letter is itself such a letter.
        {"letters with a stroke", "ɨ Ɨ Ƀ ƀ Ǿ ǿ Ø ø\n", {"i I B b O o O o"}},
        // Of several marks, the one the code page has, wherever it stands.
        {"Vietnamese", "Tiếng Việt, mười, Ế\n", {"Tiêng Viêt, muòi, É"}},
        {"Greek the code page lacks", "αβγ λόγος\n", {"α■■ ■■■■■"}},
        {"UTF-8 with a byte-order mark, ASCII after it", kBom + "plain\n", {"plain"}},
        // The mark decides; a byte that begins no character stays the PC's.
        {"UTF-8 with a byte-order mark, code page 437 after it", kBom + "caf\x82\n", {"café"}},
        {"a byte that is no UTF-8 in the first block", "café\nbad \xe9\n", {"caf├⌐", "bad Θ"}},
        // 80 characters of 120 bytes fill the row, with no blank row below;
        // a longer line goes on in the next row, after its last blank that
        // fits, or cut at 80 where it has none; the blanks at a break go.
        {"lines of 80 characters and more",
         repeat("é", 40) + repeat("a", 40) + "\n" + repeat("ü", 90) + "\n" + repeat("word ", 17) + "  end\n" +
             repeat("x", 80) + "   next\n",
         {repeat("é", 40) + repeat("a", 40), repeat("ü", 80), repeat("ü", 10), repeat("word ", 15) + "word",
          "word   end", repeat("x", 80), "next"}},
        // However many blanks stand at a break, the next row begins after them.
        {"more blanks at a break than a row holds",
         "é" + repeat("x", 79) + repeat(" ", 200) + "next\n" + "word" + repeat(" ", 500) + "\tafter\n" +
             repeat("y", 80) + repeat(" ", 100) + "\n" + "end\n",
         {"é" + repeat("x", 79), "next", "word", "after", repeat("y", 80), "end"}},
        // Tabs go to the next multiple of 8 columns, in the row they wrap to.
        {"tabs", "é\tb\tc\n\t\tx\n" + repeat("\t", 10) + "over\n",
         {"é       b       c", "                x", "", "over"}},
        {"a tab in a PC chapter is its glyph", "a\tb\n", {"a○b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        book::Folder f;
        book::one_chapter(f, c.bytes);
        book::expect_rows(book::run(f, "Enter").last(), c.rows);
    }
}

// The first block decides; a bad sequence later in a UTF-8 chapter shows
// byte for byte, and its line ends stay where they are.
TEST_F(TodaysText, ABadSequenceLateInAUtf8ChapterShowsItsBytes) {
    book::Folder f;
    std::string text = "café\n";
    for (int i = 2; i <= 3000; ++i) text += "Line " + std::to_string(i) + " of a long chapter\n";
    ASSERT_GT(text.size(), 65536u);
    text += "bad \xe9\x80 end\rstill “good”\n";
    book::one_chapter(f, text);
    const con::Snapshot s = book::run(f, "Enter End").last();
    EXPECT_EQ(row(s, 22), "Line 3000 of a long chapter");
    EXPECT_EQ(row(s, 23), "bad ΘÇ end");
    EXPECT_EQ(row(s, 24), "still \"good\"");
}

// BOOK.CFG in UTF-8: titles and menu entries count characters, so the
// menu's widths change where they do for the PC's titles.
TEST_F(TodaysText, TitlesInUtf8CountCharacters) {
    struct Case {
        std::string title;
        int maxlength, left;   // MAXLENGTH, and the menu box's left frame
    };
    const std::vector<Case> cases = {
        {repeat("é", 35), 35, 42},   // the widest that fits in the right half
        {repeat("é", 36), 36, 41},
        {repeat("ö", 66), 66, 11},
        {repeat("ö", 75), 68, 9},    // 70 read, 68 kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxlength);
        book::Folder f;
        Config cfg;
        cfg.titles = {repeat("ü", 40), "Café"};
        cfg.chapters = {c.title, "“Quoted”"};
        cfg.files = {"a.txt", "b.txt"};
        f.write("BOOK.CFG", cfg.text());
        const con::Snapshot s = book::run(f, "").last();
        EXPECT_EQ(vermo::MAXLENGTH, c.maxlength);
        EXPECT_EQ(vermo::TITLESTR[1].view(), repeat("\x81", 34));
        EXPECT_EQ(vermo::TITLESTR[2].view(), repeat(" ", 15) + "Caf\x82" + repeat(" ", 15));
        EXPECT_EQ(s.text(3, c.left, 1), "╔");
        EXPECT_EQ(s.text(3, 80, 1), "╗");
        const std::string first = repeat(c.title.substr(0, 2), c.maxlength);
        EXPECT_EQ(s.text(4, c.left + 2, c.maxlength), first);
        EXPECT_EQ(s.text(5, c.left + 1, c.maxlength + 2), " \"Quoted\"" + repeat(" ", c.maxlength - 7));
    }
}

// A chapter of paragraph lines: 600 lines of twenty 8-character words,
// "p0001w01" and on, the even ones with "é" in place of "w" (two bytes a
// column).  Nine words fill a row of 80 and the blank after the ninth goes
// with the break, so each line is three rows: words 1-9, 10-18, 19-20.
namespace paragraphs {

constexpr int kLines = 600, kWords = 20;

std::string word(int line, int w) {
    const std::string n = std::to_string(10000 + line).substr(1), k = std::to_string(100 + w).substr(1);
    return "p" + n + (line % 2 == 0 ? "é" : "w") + k;
}

// Words from..to of a line, each followed by a blank but the line's last.
std::string words(int line, int from, int to) {
    std::string out;
    for (int w = from; w <= to; ++w) out += word(line, w) + (w < kWords ? " " : "");
    return out;
}

std::string chapter() {
    std::string text;
    for (int line = 1; line <= kLines; ++line) text += words(line, 1, kWords) + "\n";
    return text;
}

// Row r (from 1) of the chapter on the screen, its trailing blanks trimmed.
std::string screen_row(int r) {
    const int line = (r - 1) / 3 + 1, piece = (r - 1) % 3;
    std::string t = words(line, piece * 9 + 1, std::min(piece * 9 + 9, kWords));
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
}

// The page whose first row is chapter row `top`.
std::string page_from(int top) {
    std::string out;
    for (int r = top; r < top + 24; ++r) out += screen_row(r) + "\n";
    return out;
}

}  // namespace paragraphs

TEST_F(TodaysText, AChapterOfParagraphLinesIsReadInRows) {
    using namespace paragraphs;
    book::Folder f;
    book::one_chapter(f, chapter());
    const std::string pgdn40 = repeat(" PgDn", 40), pgup40 = repeat(" PgUp", 40);
    const con::VirtualResult r = book::run(f, "Enter shot" + pgdn40 + " shot End shot" + pgup40 +
                                                  " shot Home shot End shot Down Up Up shot");
    // Every row of the 1,800 is a line to the buffer, the counters and the
    // kept offsets: the pages are those of a PC chapter of 1,800 lines (40
    // PgUp from its end, where the buffer's start stops some, show line 901).
    const int last_top = kLines * 3 - 23;
    const std::vector<int> tops = {1, 1 + 40 * 23, last_top, 901, 1, last_top, last_top - 2};
    ASSERT_EQ(r.shots.size(), tops.size() + 1);
    for (std::size_t i = 0; i < tops.size(); ++i) EXPECT_EQ(book::page(r.shots[i]), page_from(tops[i])) << "shot " << i;
}

TEST_F(TodaysText, AWordInALinesSecondRowIsFoundAndPrintedLinesWrapAt70) {
    using namespace paragraphs;
    book::Folder f;
    book::one_chapter(f, chapter());
    // In line 452's second row, past the buffer's first refill.
    const con::VirtualResult r = book::run(f, "Enter \"S\" \"" + word(452, 15) + "\" Enter shot Space \"p\" \"y\"");
    const int match = 451 * 3 + 2;
    EXPECT_EQ(book::page(r.shots[0]), page_from(match - 10));
    EXPECT_EQ(r.shots[0].cell(11, 1).attr, 0x0f);
    // Printed, seven words fill a row of 70.
    std::string printed;
    for (int line = 1; line <= kLines; ++line)
        printed += words(line, 1, 7) + "\r\n" + words(line, 8, 14) + "\r\n" + words(line, 15, 20) + "\r\n";
    std::string got = r.printer;
    for (std::size_t at = got.find("\x82"); at != std::string::npos; at = got.find("\x82")) got.replace(at, 1, "é");
    EXPECT_EQ(got, printed);
}

// A chapter's file is looked up by the bytes BOOK.CFG holds, and the file
// the name turns into as code page 437 is another file.
TEST_F(TodaysText, FileNamesAreLookedUpByTheirOwnBytes) {
    struct Case {
        const char* what;
        std::string cfg_name;     // as BOOK.CFG holds it
        std::string disc_name;    // the file that must open
        std::string other_name;   // a file it must not open
    };
    const std::vector<Case> cases = {
        {"an accent", "café.txt", "café.txt", "caf\x82.txt"},
        {"a euro sign", "€.txt", "€.txt", "\xfe.txt"},
        {"an en dash", "–x.txt", "–x.txt", "-x.txt"},
        {"a no-break space", "a\u00a0b.txt", "a\u00a0b.txt", "a b.txt"},
        {"letter case: A-Z only", "CAFÉ.TXT", "cafÉ.txt", "CAFé.TXT"},
        {"more than the PC's twelve characters", "éééééééé-chapter-one-of-the-book.txt",
         "éééééééé-chapter-one-of-the-book.txt", "éééééééé.txt"},
        {"a code page 437 BOOK.CFG", "caf\x82.txt", "caf\x82.txt", "café.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        book::Folder f;
        Config cfg;
        cfg.chapters = {"The Chapter"};
        cfg.files = {c.cfg_name};
        f.write("BOOK.CFG", cfg.text());
        f.write(c.disc_name, "the right file\n");
        f.write(c.other_name, "the wrong file\n");
        EXPECT_EQ(row(book::run(f, "Enter").last(), 1), "the right file");
    }
    // A name line longer than the buffer's blocks: its first 255
    // characters name the file (none such opens), and the next name is
    // read after it.
    {
        book::Folder f;
        Config cfg;
        cfg.chapters = {"The Chapter", "The Next"};
        cfg.files = {"éééééééé.txt" + repeat("x", 200000), "next.txt"};
        f.write("BOOK.CFG", cfg.text());
        f.write("éééééééé.txt", "the wrong file\n");
        f.write("next.txt", "the next file\n");
        EXPECT_EQ(book::run(f, "Enter").last().text(1, 1, 30), "CANNOT READ FILE: éééééééé.txt");
        EXPECT_EQ(row(book::run(f, "Down Enter").last(), 1), "the next file");
    }
    // A name found nowhere is shown as the screen shows it.
    book::Folder f;
    Config cfg;
    cfg.chapters = {"The Chapter"};
    cfg.files = {"€.txt"};
    f.write("BOOK.CFG", cfg.text());
    f.write("\xfe.txt", "the wrong file\n");
    EXPECT_EQ(row(book::run(f, "Enter").last(), 1), "CANNOT READ FILE: ■.txt");
}

// A code page 437 (or plain ASCII) BOOK.CFG names a file by its first 12
// characters, as on the PC; a longer name of today opens only where no file
// has those 12, and a name found nowhere is shown as the PC showed it.
TEST_F(TodaysText, ALongNameOfAPCBookOpensWhereThePCsNameFindsNoFile) {
    struct Case {
        const char* what;
        std::vector<std::string> files;   // the folder's files besides BOOK.CFG
        std::string first_row;            // what Enter on the chapter shows
    };
    const std::string name = "chapter-one-of-the-book.txt";
    const std::vector<Case> cases = {
        {"only the long name's file", {name}, "the long name's file"},
        {"the PC's twelve characters' file too", {name, "chapter-one-"}, "the PC's name's file"},
        {"neither", {}, "CANNOT READ FILE: chapter-one-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        book::Folder f;
        Config cfg;
        cfg.chapters = {"The Chapter"};
        cfg.files = {name};
        f.write("BOOK.CFG", cfg.text());
        for (const std::string& file : c.files)
            f.write(file, file == name ? "the long name's file\n" : "the PC's name's file\n");
        EXPECT_EQ(row(book::run(f, "Enter").last(), 1), c.first_row);
    }
}

// A character cut by the file's own end is no UTF-8, wherever the end
// falls; one cut by the first block's end in a longer file is whole.
TEST_F(TodaysText, ACharacterCutByTheFilesEndIsNoUtf8) {
    for (const std::size_t size : {65535u, 65536u}) {
        SCOPED_TRACE(size);
        book::Folder f;
        std::string text = "café\n" + std::string(size - 7, 'a');
        text += "\xc3";   // the first byte of é, cut
        ASSERT_EQ(text.size(), size);
        book::one_chapter(f, text);
        EXPECT_EQ(row(book::run(f, "Enter").last(), 1), "caf├⌐");
    }
    book::Folder f;
    std::string text = "café\n" + std::string(65536 - 7, 'a') + "é\n";
    book::one_chapter(f, text);
    EXPECT_EQ(row(book::run(f, "Enter").last(), 1), "café");
    // The only character of more than one byte straddles the block's end.
    book::Folder g;
    std::string lines;
    while (lines.size() < 65535 - 40) lines += "plain line\n";
    const std::size_t as = 65535 - lines.size();
    lines += std::string(as, 'a') + "é end\n";
    ASSERT_EQ(lines.substr(65535, 2), "é");   // bytes 65,535 and 65,536
    book::one_chapter(g, lines);
    EXPECT_EQ(row(book::run(g, "Enter End").last(), 24), std::string(as, 'a') + "é end");
}

TEST_F(TodaysText, ATypedAccentedLetterFindsItsCharacter) {
    book::Folder f;
    book::one_chapter(f, "Line 1\nLe café est ouvert\nAU CAFÉ\ncafe\nUN CAFé\nčeský CESKY\n");
    const con::VirtualResult r = book::run(f, "Enter \"S\" \"café\" Enter shot Enter shot Enter Space "
                                              "\"S\" \"česky\" Enter shot Enter shot Enter");
    // É is no letter a-z: it matches only itself.
    EXPECT_EQ(row(r.shots[0], 2), "Le café est ouvert");
    EXPECT_EQ(r.shots[0].cell(2, 1).attr, 0x0f);
    EXPECT_EQ(row(r.shots[1], 5), "UN CAFé");
    EXPECT_EQ(r.shots[1].cell(5, 1).attr, 0x0f);
    // č and ý are c and y, on the screen and typed: both words match.
    EXPECT_EQ(row(r.shots[2], 6), "cesky CESKY");
    EXPECT_EQ(r.shots[2].cell(6, 1).attr, 0x0f);
    EXPECT_EQ(r.shots[3].cell(6, 7).attr, 0x0f);
    EXPECT_EQ(row(r.last(), 25).substr(0, 19), "     Nothing found.");
}

// A wrapped line is searched as one line: a phrase across a break, with
// the blank there kept in the row or left out of both, and a word cut at 80
// where the line has no blank.  The hit shows on the row where it starts.
TEST_F(TodaysText, APhraseAcrossARowBreakIsFound) {
    book::Folder f;
    book::one_chapter(f, "é" + repeat("x", 73) + " alpha beta\n" +   // rows 1-2: the blank left out
                             "é" + repeat("y", 72) + " alpha beta\n" +   // rows 3-4: the blank in row 3
                             "é" + repeat("z", 77) + "gammadelta end\n");   // rows 5-6: no blank
    const con::VirtualResult r = book::run(f, "Enter \"S\" \"alpha beta\" Enter shot Enter shot Enter Space "
                                              "\"S\" \"gammadelta\" Enter shot Enter Space "
                                              "\"S\" \"alpha  beta\" Enter shot");
    ASSERT_EQ(r.shots.size(), 5u);
    EXPECT_EQ(row(r.shots[0], 1), "é" + repeat("x", 73) + " alpha");
    EXPECT_EQ(r.shots[0].cell(1, 1).attr, 0x0f);
    EXPECT_EQ(r.shots[0].cell(2, 1).attr, 0x70);   // the rest of the line not highlighted
    EXPECT_EQ(row(r.shots[1], 3), "é" + repeat("y", 72) + " alpha");
    EXPECT_EQ(r.shots[1].cell(3, 1).attr, 0x0f);
    EXPECT_EQ(row(r.shots[2], 5), "é" + repeat("z", 77) + "ga");
    EXPECT_EQ(row(r.shots[2], 6), "mmadelta end");
    EXPECT_EQ(r.shots[2].cell(5, 1).attr, 0x0f);
    // Two blanks are no break of one.
    EXPECT_EQ(row(r.shots[3], 25).substr(0, 19), "     Nothing found.");
}

// The printer gets the PC's bytes (the host's printer makes them UTF-8),
// each line wrapped at 70 as the screen wraps it at 80.
TEST_F(TodaysText, AUtf8ChapterPrintsAsCodePage437) {
    book::Folder f;
    book::one_chapter(f, kBom + "“Café” — ½\n" + repeat("é", 75) + "\n" + repeat("ab ", 30) + "\n");
    const con::VirtualResult r = book::run(f, "Enter \"p\" \"y\"");
    EXPECT_EQ(r.printer, "\"Caf\x82\" - \xab\r\n" + repeat("\x82", 70) + "\r\n" + repeat("\x82", 5) + "\r\n" +
                             repeat("ab ", 23) + "\r\n" + repeat("ab ", 7) + "\r\n");
}

}  // namespace
