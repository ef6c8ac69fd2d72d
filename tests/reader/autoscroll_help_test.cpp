// Autoscroll at its speeds, changing speed, stopping, at the chapter's end
// and without sound; the help screen and the key that closes it.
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

int top_line(const con::Snapshot& s) {
    const std::string first = row(s, 1);
    return first.rfind("Line ", 0) == 0 ? std::stoi(first.substr(5)) : 0;
}

// A book of one numbered chapter with the sound on.
void sounding_chapter(const book::Folder& f, int lines) {
    book::Config cfg;
    cfg.sound = "";
    cfg.chapters = {"The Chapter"};
    cfg.files = {"chapter.txt"};
    f.write("BOOK.CFG", cfg.text());
    f.write("chapter.txt", book::numbered(lines));
}

// Milliseconds between the clicks (their closing 50 Hz tone) from `from` on.
std::vector<long> click_gaps(const con::VirtualResult& r, con::Time from = 0) {
    std::vector<con::Time> at;
    for (const auto& t : r.tones)
        if (t.hz == 50 && t.at >= from) at.push_back(t.at);
    std::vector<long> gaps;
    for (std::size_t i = 1; i < at.size(); ++i)
        gaps.push_back(static_cast<long>(con::units_to_us(at[i] - at[i - 1]) / 1000));
    return gaps;
}

TEST(Autoscroll, ALineAtOnceThenOneEveryTenSlices) {
    struct Case {
        const char* digit;
        int ms_per_line;
    };
    book::Folder f;
    book::one_chapter(f, book::numbered(2000));   // no sound: no click on top
    for (const Case& c : {Case{"\"9\"", 20}, Case{"\"5\"", 300}, Case{"\"1\"", 5000}}) {
        SCOPED_TRACE(c.digit);
        const int span = 20 * c.ms_per_line;
        con::VirtualResult r = book::run(f, std::string("Enter ") + c.digit + " +" + std::to_string(span) +
                                                " shot +" + std::to_string(span) + " shot Space shot");
        ASSERT_EQ(r.shots.size(), 4u);
        EXPECT_EQ(top_line(r.shots[0]), 1 + 20);
        EXPECT_EQ(top_line(r.shots[1]), 1 + 40);
        EXPECT_EQ(top_line(r.shots[2]), 1 + 40);   // the space stopped it
        EXPECT_EQ(row(r.shots[2], 25), kStatus);
        EXPECT_EQ(page(r.last()), page(r.shots[2]));
    }
}

TEST(Autoscroll, ClicksComeOnTopAndADigitChangesTheSpeed) {
    book::Folder f;
    sounding_chapter(f, 2000);
    con::VirtualResult r = book::run(f, "+500 Enter +500 \"9\" +1000 Space");
    std::vector<long> gaps = click_gaps(r, con::ms_to_units(1000));
    ASSERT_GE(gaps.size(), 10u);
    for (std::size_t i = 1; i + 1 < gaps.size(); ++i) EXPECT_EQ(gaps[i], 20 + 23) << i;

    // Speed 1, then 5 pressed during a wait: on at 300 ms a line, no stop.
    r = book::run(f, "+500 Enter +500 \"1\" +6000 \"5\" +2000 shot Space");
    gaps = click_gaps(r, con::ms_to_units(1000));
    ASSERT_GE(gaps.size(), 6u);
    EXPECT_EQ(gaps[1], 5000 + 23);
    EXPECT_EQ(gaps[4], 300 + 23);
    EXPECT_EQ(gaps[5], 300 + 23);
    EXPECT_EQ(row(r.shots[0], 25), kStatus);
}

// The key that stops autoscroll is used up, an extended key whole.
TEST(Autoscroll, TheStoppingKeyDoesNothingElse) {
    book::Folder f;
    book::one_chapter(f, book::numbered(2000));
    for (const char* key : {"Space", "Down", "PgDn", "\"p\"", "\"s\"", "Esc"}) {
        SCOPED_TRACE(key);
        con::VirtualResult r = book::run(f, std::string("Enter \"9\" +200 ") + key + " shot");
        EXPECT_EQ(top_line(r.shots[0]), 1 + 10);
        EXPECT_EQ(row(r.shots[0], 25), kStatus);
    }
}

TEST(Autoscroll, AtTheChaptersEndTheLastPageStays) {
    book::Folder f;
    sounding_chapter(f, 30);
    con::VirtualResult r = book::run(f, "+500 Enter +500 \"9\" +1000 shot Space");
    EXPECT_EQ(page(r.shots[0]), numbered_page(7, 30));
    EXPECT_GE(click_gaps(r, con::ms_to_units(1000)).size(), 20u);   // clicking at every step
    // At buffer index 376-400 the chapter's end also shows the loading line
    // at every step, between two waits.
    sounding_chapter(f, 390);
    r = book::run(f, "+500 Enter +500 End +500 \"9\" +1000 shot Space");
    EXPECT_EQ(page(r.shots[0]), numbered_page(367, 390));
    EXPECT_EQ(vermo::LIMIT, 390);
    // Silent, it waits there for a key: a digit keeps it going, any other
    // key stops it and does nothing else; the next one acts.
    book::one_chapter(f, book::numbered(30));
    r = book::run(f, "+500 Enter +500 \"9\" +1000 shot \"5\" +1000 shot PgUp shot Home shot");
    ASSERT_EQ(r.shots.size(), 5u);
    for (int i : {0, 1, 2}) EXPECT_EQ(page(r.shots[static_cast<std::size_t>(i)]), numbered_page(7, 30)) << i;
    EXPECT_EQ(row(r.shots[2], 25), kStatus);
    EXPECT_EQ(top_line(r.shots[3]), 1);
}

TEST(Help, TheScreenUntilAKey) {
    book::Folder f;
    book::one_chapter(f, book::numbered(100));
    con::VirtualResult r = book::run(f, "Enter PgDn F1 shot Space shot");
    ASSERT_EQ(r.shots.size(), 3u);
    const con::Snapshot& s = r.shots[0];
    std::string bar;
    for (int i = 0; i < 78; ++i) bar += "═";
    EXPECT_EQ(row(s, 1), "╔" + bar + "╗");
    EXPECT_EQ(row(s, 24), "╚" + bar + "╝");
    EXPECT_EQ(s.text(2, 1, 29), "║              WRITER'S VERMO");
    EXPECT_EQ(s.text(3, 2, 78), " _______________________________ HELP SCREEN _______________________________  ");
    const std::vector<std::pair<int, std::string>> lines = {
        {4, " The Following keys do:"},
        {6, " [Pg Up], [Pg Dn], [Home], [End], & arrow keys : Scrolling"},
        {8, " [Esc] : To Exit chapter or Exit to DOS"},
        {10, " [F1] : Help, This screen"},
        {12, " [S] : Search for a particular word or phrase"},
        {14, " [P] : Print file to paper"},
        {16, " [F3] through [F10] or Left & Right Arrows : Change colors"},
        {18, " [1] through [9]  Autoscroll at various speeds. (Try it!) Any key to stop"},
        {20, " [T] : Turn off/on sound"},
        {23, std::string(48, ' ') + "Press any key to continue"},
    };
    for (const auto& [r2, text] : lines) {
        EXPECT_EQ(s.text(r2, 2, 78), text + std::string(78 - text.size(), ' ')) << r2;
    }
    for (int r2 : {5, 7, 9, 11, 13, 15, 17, 19, 21, 22}) EXPECT_EQ(s.text(r2, 2, 78), std::string(78, ' ')) << r2;
    EXPECT_EQ(s.text(13, 80, 1), "║");
    EXPECT_EQ(row(s, 25), "");
    EXPECT_EQ(s.cell(2, 1).attr, 0x1f);
    EXPECT_EQ(s.cell(12, 40).attr, 0x1f);
    EXPECT_EQ(s.cell(25, 1).attr, 0x0f);
    // Closed: the page as it was.
    EXPECT_EQ(page(r.shots[1]), numbered_page(24, 47));
    EXPECT_EQ(row(r.shots[1], 25), kStatus);
}

TEST(Help, OpenedByJAndKeypadMinusAndKeysTypedAheadDiscarded) {
    book::Folder f;
    book::one_chapter(f, book::numbered(100));
    for (const char* keys : {"\"j\"", "\"J\"", "Byte-0 Byte-74", "burst{ F1 Space Space }"}) {
        SCOPED_TRACE(keys);
        con::VirtualResult r = book::run(f, std::string("Enter ") + keys + " shot");
        EXPECT_EQ(r.shots[0].text(3, 35, 11), "HELP SCREEN");
    }
}

// The closing key is read as one byte: an extended key leaves its second
// byte for the viewer, which takes it as a typed character.
TEST(Help, AnExtendedKeyClosingItActsOnItsSecondByte) {
    book::Folder f;
    book::one_chapter(f, book::numbered(100));
    con::VirtualResult r = book::run(f, "Enter PgDn F1 Down shot");   // 80: "P"
    EXPECT_EQ(r.shots[0].text(7, 29, 25), "Do you want a paper copy?");
    r = book::run(f, "Enter PgDn F1 Up shot");   // 72: "H", up a line
    EXPECT_EQ(page(r.shots[0]), numbered_page(23, 46));
}

TEST(Help, Sounds) {
    book::Folder f;
    sounding_chapter(f, 100);
    con::VirtualResult before = book::run(f, "+500 Enter +500 Esc +500");
    con::VirtualResult with = book::run(f, "+500 Enter +500 F1 +500 Space +500 Esc +500");
    auto rises = [](const con::VirtualResult& r) {
        int n = 0;
        for (std::size_t i = 0; i + 1 < r.tones.size(); ++i)
            n += r.tones[i].hz == 100 && r.tones[i + 1].at - r.tones[i].at == con::ms_to_units(5);
        return n;
    };
    EXPECT_EQ(rises(with), rises(before) + 2);   // one as it opens, one as it closes
}

}  // namespace
