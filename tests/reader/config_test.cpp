// BOOK.CFG: what start-up makes of it (titles, switches, menu entries, file
// names), its failure screens and exit codes, and chapter files that do not
// open.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <vector>

#include "tests/support/book_fixture.h"
#include "reader/config.h"
#include "reader/menumake.h"
#include "reader/music.h"

namespace {

using book::Config;
using book::row;

std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// What the reader's globals should hold after start-up. Entries and titles are given with their
// padding, so a change in how they are centred or widened shows as a failure.
struct Expect {
    std::vector<std::string> titles;    // TITLESTR 1-5 as padded
    bool sound = false;
    bool center = false;
    std::vector<std::string> entries;   // MENUSTR 1-TOTAL, "QUIT" last
    std::vector<std::string> files;     // FILENAME 1-chapters
};

// Reads the reader's global state, so it must follow the run it checks. The arrays count from 1,
// and TOTAL includes QUIT, which has no file; hence the file names stop one short of it.
void check_state(const Expect& e) {
    std::vector<std::string> titles, entries, files;
    for (int k = 1; k <= 5; ++k) titles.emplace_back(vermo::TITLESTR[k].view());
    for (int k = 1; k <= vermo::TOTAL; ++k) entries.emplace_back(vermo::MENUSTR[k].view());
    for (int k = 1; k < vermo::TOTAL; ++k) files.emplace_back(vermo::FILENAME[k].view());
    EXPECT_EQ(titles, e.titles);
    // The titles are padded to one common width, so the first one's size stands for all five.
    EXPECT_EQ(vermo::TITLELENGTH, e.titles[0].size());
    EXPECT_EQ(vermo::MUSICON, e.sound);
    EXPECT_EQ(vermo::CENTER, e.center);
    EXPECT_EQ(entries, e.entries);
    EXPECT_EQ(files, e.files);
}

std::string lines(const std::vector<std::string>& ls, const std::string& eol = "\n") {
    std::string out;
    for (const std::string& l : ls) out += l + eol;
    return out;
}

TEST(BookConfig, StartUpState) {
    const std::string t40(40, 'T'), c70(70, 'C');
    struct Case {
        const char* what;
        std::string bytes;
        Expect expect;
    };
    // Five titles of four blanks each, which is what the box holds when no title is given.
    const std::vector<std::string> four_blanks(5, blanks(4));
    std::vector<std::string> spaced(20, "");
    spaced[0] = "First";
    spaced[2] = "Second";
    spaced[19] = "Third";
    // Entries are padded to the longest plus two: "Second" has 6 characters, so each entry is 8
    // wide. When centring leaves an odd number of blanks the extra one goes right, as in "  Intro"
    // being wrong and " Intro  " right; likewise "abc" in a 34-wide title gets 15 blanks before
    // and 16 after. The switches must match exactly, so "No sound" leaves the sound on and "center
    // " does not centre.
    const std::vector<Case> cases = {
        {"empty file", "", {four_blanks, true, false, {" QUIT "}, {}}},
        {"titles on lines 8, 10 and 27",
         lines({"", "", "", "", "", "no sound", ""}) + lines(spaced) + lines({"a.txt", "b.txt", "c.txt", "d.txt"}),
         {four_blanks, false, false, {" First  ", " Second ", " Third  ", " QUIT   "}, {"a.txt", "b.txt", "c.txt"}}},
        {"a title of one blank", Config{{}, "", "", {" "}, {"x"}}.text(),
         {four_blanks, true, false, {blanks(6), " QUIT "}, {"x"}}},
        {"switches differing in case and by a blank", Config{{}, "No sound", "center ", {"Intro"}, {"i"}}.text(),
         {four_blanks, true, false, {" Intro ", " QUIT  "}, {"i"}}},
        {"switches matched", Config{{}, "no sound", "center", {"Intro", "Ending"}, {"i", "e"}}.text(),
         {four_blanks, false, true, {" Intro  ", " Ending ", "  QUIT  "}, {"i", "e"}}},
        {"title of 40 and of 3 characters", Config{{t40, "abc"}, "", "", {}, {}}.text(),
         {{t40.substr(0, 34), blanks(15) + "abc" + blanks(16), blanks(34), blanks(34), blanks(34)},
          true, false, {" QUIT" + blanks(1)}, {}}},
        {"13-character file name", Config{{}, "", "", {"Long"}, {"abcdefgh.txtX"}}.text(),
         {four_blanks, true, false, {" Long ", " QUIT "}, {"abcdefgh.txt"}}},
        {"file names missing", Config{{}, "", "", {"One", "Two"}, {"one.txt"}}.text(),
         {four_blanks, true, false, {" One  ", " Two  ", " QUIT "}, {"one.txt", ""}}},
        // Framed and padded to MAXLENGTH + 2 = 70: the whole title shows.
        {"70-character chapter title", Config{{}, "", "center", {c70, "Short"}, {"a", "b"}}.text(),
         {four_blanks, true, true,
          {" " + c70.substr(0, 68) + " ", blanks(31) + " Short " + blanks(32), blanks(32) + " QUIT " + blanks(32)},
          {"a", "b"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        book::Folder f;
        f.write("BOOK.CFG", c.bytes);
        // No keys are sent, so the program stops in its menu and the globals still hold what
        // BOOK.CFG gave.
        con::VirtualResult r = book::run(f, "");
        EXPECT_EQ(r.exit_code, 124);   // waiting in the menu
        check_state(c.expect);
    }
}

TEST(BookConfig, LineEndsOfTheConfiguration) {
    const Config base{{"Title"}, "no sound", "center", {"One", "Two"}, {"one.txt", "two.txt"}};
    // The box takes the width of the one title, 5, so the four empty titles are five blanks each.
    const Expect expect{{"Title", " " + blanks(4), blanks(5), blanks(5), blanks(5)}, false, true,
                        {" One  ", " Two  ", " QUIT "}, {"one.txt", "two.txt"}};
    for (const char* eol : {"\r\n", "\r", "\n"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(eol)));
        book::Folder f;
        f.write("BOOK.CFG", base.text(eol));
        book::run(f, "");
        check_state(expect);
    }
    // Byte 26 ends the file: nothing after it is read.
    std::string cut = base.text("\r\n");
    // The byte goes in front of the second chapter title. That title and both file names are lost,
    // so one entry remains and its file name is empty.
    cut.insert(cut.find("Two"), "\x1a");
    book::Folder f;
    f.write("BOOK.CFG", cut);
    book::run(f, "");
    check_state({{"Title", " " + blanks(4), blanks(5), blanks(5), blanks(5)}, false, true,
                 {" One  ", " QUIT "}, {""}});
}

TEST(BookConfig, MissingConfigurationEndsTheProgram) {
    book::Folder f;
    f.write("chapter.txt", "text\n");
    con::VirtualResult r = book::run(f, "shot Space");
    // The script asks for one shot; the second is the final screen, which the run adds itself.
    ASSERT_EQ(r.shots.size(), 2u);
    const con::Snapshot& msg = r.shots[0];
    EXPECT_EQ(row(msg, 1), "");
    EXPECT_EQ(row(msg, 2), "Cannot find file BOOK.CFG, which is essential.");
    EXPECT_EQ(row(msg, 3), "Press any key to return to DOS");
    EXPECT_EQ(msg.cell(2, 1).attr, 0x0f);   // bright white on black
    EXPECT_EQ(row(msg, 4), "");
    EXPECT_TRUE(r.ended);
    EXPECT_EQ(r.exit_code, 1);   // a failure, for whoever started the reader
    EXPECT_EQ(r.parting_line, "Cannot find file BOOK.CFG, which is essential.");
    EXPECT_EQ(book::page(r.last()), std::string(24, '\n'));
    EXPECT_FALSE(r.tones.empty());   // the falling sweep: sound is on until BOOK.CFG says otherwise
}

TEST(BookConfig, ReadErrorIsReportedWithItsNumberAsExitCode) {
    book::Folder f;
    // The link opens, so this is not the missing-file case: the failure comes only on reading. The
    // errno value must reach both the message and the exit code.
    f.symlink("book.cfg", "/proc/self/mem");   // every read fails with EIO
    con::VirtualResult r = book::run(f, "");
    EXPECT_TRUE(r.ended);
    EXPECT_EQ(r.exit_code, EIO);
    EXPECT_EQ(row(r.last(), 1), "I/O error " + std::to_string(EIO) + " reading BOOK.CFG");
}

// A chapter whose file does not open: the message, a key, the menu again
// with the same entry selected.
TEST(ChapterFiles, ThatDoNotOpenShowTheMessageAndReturn) {
    // Three ways to fail: a file that is not there, a name with a folder in it, and an empty name.
    for (const char* name : {"missing.txt", "sub/ch.txt", ""}) {
        SCOPED_TRACE(name);
        book::Folder f;
        ::mkdir((f.path() + "/sub").c_str(), 0755);
        // This file does exist, so the message for "sub/ch.txt" shows that a name with a folder is
        // refused as such.
        f.write("sub/ch.txt", "in a folder\n");
        f.write("BOOK.CFG", Config{{}, "no sound", "", {"Good", "Bad"}, {"good.txt", name}}.text());
        f.write("good.txt", "good\n");
        con::VirtualResult r = book::run(f, "Down Enter shot Space shot");
        ASSERT_EQ(r.shots.size(), 3u);
        const con::Snapshot& msg = r.shots[0];
        // The expected row is filled to 80 columns and cut there, so the whole row is compared and
        // the empty name works like the others.
        EXPECT_EQ(msg.row_utf8(1), (std::string("CANNOT READ FILE: ") + name + blanks(80)).substr(0, 80));
        EXPECT_EQ(row(msg, 2), "");
        EXPECT_EQ(row(msg, 3), "Perhaps it is missing or misplaced.");
        EXPECT_EQ(row(msg, 4), "Press any key to return to menu.");
        EXPECT_EQ(msg.cell(1, 1).fg(), 0);   // MAINTEXT on MAINBACK
        EXPECT_EQ(msg.cell(1, 1).bg(), 7);
        EXPECT_EQ(msg.cursor_row, 6);
        const con::Snapshot& menu = r.shots[1];
        // The second entry is on row 5. Its text is " Bad  ", as wide as "Good" plus two, so
        // column 60 starts after the leading blank.
        EXPECT_EQ(menu.text(5, 60, 5), "Bad  ");
        EXPECT_EQ(menu.cell(5, 60).attr, 0x71);   // the bar: WINBACK on WINTEXT
        EXPECT_EQ(vermo::MC, 2);
    }
}

// The lower-case name is the configuration file's own: it opens and nothing
// is shown; in capitals it is a chapter like any other.
TEST(ChapterFiles, NamedLikeTheConfiguration) {
    // Both chapters name the same file and differ only in case. One run picks the first entry, the
    // other moves down to the second.
    book::Folder f;
    f.write("BOOK.CFG", Config{{"Cfg"}, "no sound", "", {"Lower", "Upper"}, {"book.cfg", "BOOK.CFG"}}.text());
    con::VirtualResult lower = book::run(f, "Enter shot");
    EXPECT_EQ(lower.shots[0].text(4, 59, 6), "Lower ");   // straight back in the menu
    EXPECT_EQ(lower.shots[0].cell(4, 59).attr, 0x71);
    con::VirtualResult upper = book::run(f, "Down Enter shot");
    EXPECT_EQ(row(upper.shots[0], 1), "Cfg");   // the file itself, shown as a chapter
    EXPECT_EQ(row(upper.shots[0], 6), "no sound");
}

}  // namespace
