// Printing the chapter: the question, the bytes of the job, declining, and
// a printer that fails the job.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/book_fixture.h"
#include "reader/viewer.h"

namespace {

using book::numbered_page;
using book::page;
using book::row;

const char* const kStatus = "     Use arrows & Page keys. Press <F1> for Help & Options. <Esc> to Quit.";

con::VirtualResult run_failing(const book::Folder& f, const std::string& keys, const std::string& why) {
    con::VirtualOptions options;
    options.dir = f.path();
    options.keys = keys;
    options.printer_failure = why;
    return con::run_virtual(vermo_main, options);
}

// A text centred in the question box's 60 columns, as CENTERTEXT pads it.
std::string centred(const std::string& text) {
    std::string out = text;
    while (out.size() < 59) {
        out += ' ';
        if (out.size() < 59) out.insert(out.begin(), ' ');
    }
    return out + " ";
}

TEST(Print, TheQuestion) {
    book::Folder f;
    book::one_chapter(f, book::numbered(30));
    con::VirtualResult r = book::run(f, "Enter \"p\" shot");
    const con::Snapshot& s = r.shots[0];
    EXPECT_EQ(s.text(5, 10, 1), "╔");
    EXPECT_EQ(s.text(10, 73, 1), "╝");
    EXPECT_EQ(s.text(6, 12, 60), centred("You have selected the Print option (<P>."));
    EXPECT_EQ(s.text(7, 12, 60), centred("Do you want a paper copy?"));
    EXPECT_EQ(s.text(8, 12, 60), centred("If printer is ready, on line and has enough paper,"));
    EXPECT_EQ(s.text(9, 12, 60), centred("press <Y>. Press <N> to abort."));
    EXPECT_EQ(s.cell(6, 30).attr, 0x1f);
    EXPECT_EQ(row(s, 1), "");   // the reading area was cleared
}

TEST(Print, YesSendsTheWholeChapterAsOneJob) {
    book::Folder f;
    const std::string long_line = std::string(70, 'a') + "BEYOND";
    book::one_chapter(f, "first\r\n" + long_line + "\n\ntab\there\x1a" "after the end");
    for (const char* yes : {"\"y\"", "\"Y\""}) {
        SCOPED_TRACE(yes);
        con::VirtualResult r = book::run(f, std::string("Enter \"p\" ") + yes + " shot");
        EXPECT_EQ(r.printer, "first\r\n" + std::string(70, 'a') + "\r\n\r\ntab\there\r\n");
        EXPECT_EQ(r.print_jobs, 1);
        EXPECT_EQ(row(r.shots[0], 1), "first");   // the page again
        EXPECT_EQ(row(r.shots[0], 25), kStatus);
    }
}

TEST(Print, EveryOtherKeyDeclines) {
    book::Folder f;
    book::one_chapter(f, book::numbered(30));
    for (const char* key : {"\"n\"", "\"N\"", "Esc", "Space", "Enter", "\"t\""}) {
        SCOPED_TRACE(key);
        con::VirtualResult r = book::run(f, std::string("Enter \"p\" ") + key + " shot");
        EXPECT_EQ(r.printer, "");
        EXPECT_EQ(r.print_jobs, 0);
        EXPECT_EQ(page(r.shots[0]), numbered_page(1, 24));
    }
    // The answer is one byte: an extended key declines with its first, and
    // its second (80, "P") asks again.
    con::VirtualResult r = book::run(f, "Enter \"p\" Down shot");
    EXPECT_EQ(r.printer, "");
    EXPECT_EQ(r.shots[0].text(7, 12, 60), centred("Do you want a paper copy?"));
}

TEST(Print, AnEmptyChapterSendsNothing) {
    book::Folder f;
    book::one_chapter(f, "");
    con::VirtualResult r = book::run(f, "Enter \"p\" \"y\" shot");
    EXPECT_EQ(r.printer, "");
    EXPECT_EQ(r.print_jobs, 0);
    EXPECT_EQ(row(r.shots[0], 25), kStatus);
}

// Printing reads the file apart from the buffer: the viewer's next moves
// read on as before.
TEST(Print, TheViewerKeepsItsPlaceInTheFile) {
    book::Folder f;
    book::one_chapter(f, book::numbered(1000));
    std::string keys = "Enter ";
    for (int i = 0; i < 16; ++i) keys += "PgDn ";
    con::VirtualResult r = book::run(f, keys + "\"p\" \"y\" shot PgDn shot End");
    EXPECT_EQ(r.printer, book::numbered(1000, "\r\n"));
    EXPECT_EQ(page(r.shots[0]), numbered_page(369, 392));
    EXPECT_EQ(page(r.shots[1]), numbered_page(392, 415));
    EXPECT_EQ(page(r.last()), numbered_page(977, 1000));
    for (int i = 1; i <= vermo::LIMIT; ++i)
        ASSERT_EQ(vermo::THING[i].view(), "Line " + std::to_string(900 + i)) << i;
}

TEST(Print, AFailedJobIsToldUntilAKey) {
    book::Folder f;
    book::one_chapter(f, book::numbered(30));
    // Keys typed while the chapter is sent do not take the report away.
    con::VirtualResult r = run_failing(f, "Enter \"p\" burst{ \"y\" Space } shot Space shot",
                                       "lpr: Error - no default destination available.");
    ASSERT_EQ(r.shots.size(), 3u);
    EXPECT_EQ(row(r.shots[0], 25), " Not printed: lpr: Error - no default destination available.  Press any key.");
    EXPECT_EQ(r.shots[0].cell(25, 2).attr, 0x1f);
    EXPECT_EQ(r.print_jobs, 1);
    EXPECT_EQ(row(r.shots[1], 25), kStatus);
    EXPECT_EQ(page(r.shots[1]), numbered_page(1, 24));
    // A reason is shown whole, the hint only where it leaves room; one too
    // long for the row (a spooler's own words) is cut after its last whole
    // word that fits beside the hint, or where the room ends.
    const std::string hint = "  Press any key.";
    const std::vector<std::pair<std::string, std::string>> cuts = {
        {"PRINTER.TXT: No such file or directory", "PRINTER.TXT: No such file or directory" + hint},
        {"lpr cannot be started: Too many levels of symbolic links", "lpr cannot be started: Too many levels of symbolic links"},
        {std::string(49, 'e'), std::string(49, 'e') + hint},
        {std::string(65, 'e'), std::string(65, 'e')},
        {"lpr: " + std::string(44, 'e') + " more" + std::string(20, 'x'), "lpr: " + std::string(44, 'e') + hint},
        {"lpr: " + std::string(61, 'e'), "lpr:" + hint},
        {std::string(100, 'e'), std::string(49, 'e') + hint},
    };
    for (const auto& [why, shown] : cuts) {
        r = run_failing(f, "Enter \"p\" \"y\" shot", why);
        EXPECT_EQ(row(r.shots[0], 25), " Not printed: " + shown) << why;
    }
}

}  // namespace
