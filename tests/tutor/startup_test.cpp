// Start-up, the name prompt, the introduction and the main menu.
#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "tests/support/tutor_test_support.h"
#include "tutor/tutor.h"

using namespace tutor;
using tutor_test::blank_span;
using tutor_test::colours;
using tutor_test::kTick;
using tutor_test::run;

// Title keys: each of the three title waits takes one typed key, which stays
// queued and becomes the first letters of the name.
constexpr const char* kToMenu = "\"bob\" Enter Space Space Space Space";

TEST(GreetingName, FirstCharacterAbove96LosesThirtyTwo) {
    const struct {
        const char* typed;
        const char* greeted;
    } cases[] = {
        {"bob", "Bob"}, {"Bob", "Bob"}, {"bOB", "BOB"}, {"x", "X"},
        {"`ab", "`ab"},   // 96 stays
        {"{ab", "[ab"},   // 123 becomes 91
        {"7up", "7up"},   {"-jo", "-jo"},
    };
    for (const auto& c : cases) EXPECT_EQ(make_greeting_name(c.typed), c.greeted) << c.typed;
}

TEST(Startup, TitleBoxesCascade) {
    // Shots in the middle of each box's two seconds.
    auto r = run(run_tutor, "+1000 shot +2000 shot +2000 shot");
    ASSERT_GE(r.shots.size(), 3u);
    const con::Snapshot& first = r.shots[0];
    EXPECT_EQ(first.text(5, 20, 26), " ┌──────────────────────┐ ");
    EXPECT_EQ(first.text(8, 26, 10), "    TORVIK");
    EXPECT_EQ(first.text(9, 26, 13), " GUITAR TUTOR");
    EXPECT_EQ(colours(first, 8, 30), "15/1");
    EXPECT_EQ(colours(first, 5, 21), "14/1");
    EXPECT_EQ(colours(first, 1, 1), "14/3");
    EXPECT_TRUE(blank_span(first, 14, 22, 26, 0, 0));   // the shadow row
    EXPECT_TRUE(blank_span(first, 6, 46, 2, 0, 0));     // the shadow column
    EXPECT_EQ(first.border, 0);
    EXPECT_EQ(first.text(7, 25, 5), "     ");   // box 2 not yet up

    EXPECT_EQ(r.shots[1].text(7, 25, 26), " ┌──────────────────────┐ ");
    EXPECT_EQ(r.shots[1].text(10, 30, 17), "A beginners guide");
    EXPECT_EQ(r.shots[1].text(11, 30, 15), "to playing the ");
    EXPECT_EQ(r.shots[1].text(12, 30, 6), "Guitar");

    const con::Snapshot& last = r.shots[2];
    EXPECT_EQ(last.text(9, 30, 26), " ┌──────────────────────┐ ");
    EXPECT_EQ(last.text(12, 30, 26), " │                      │ ");   // no text
    EXPECT_EQ(last.text(10, 25, 5), " │   ");                          // box 2 peeks out
    EXPECT_EQ(last.text(5, 20, 5), " ┌───");
    // After three times two seconds the name screen is up.
    EXPECT_EQ(r.last().text(4, 48, 23), "   TORVIK GUITAR TUTOR ");
}

// A key during the title ends that box's wait at once and reaches the name
// prompt as typed input.
TEST(Startup, TitleKeyIsTypedIntoTheName) {
    auto r = run(run_tutor, "\"j\" shot", 6000);
    ASSERT_EQ(r.shots.size(), 2u);
    EXPECT_EQ(r.shots[0].at, 0u);   // the second box is up at once
    EXPECT_EQ(r.shots[0].text(10, 30, 17), "A beginners guide");
    const con::Snapshot& s = r.last();
    EXPECT_EQ(s.text(4, 48, 23), "   TORVIK GUITAR TUTOR ");
    EXPECT_EQ(s.text(25, 10, 52), " Please type in your first name, then press enter? j");
    EXPECT_EQ(colours(s, 25, 60), "0/7");
}

TEST(Startup, GreetsByNameInFullOnPageOne) {
    const std::string name = "maximilianbartholomew-ferdinand";
    auto r = run(run_tutor, "\"" + name + "\" Enter shot");
    const con::Snapshot& s = r.shots[0];
    // " Hello there " from column 47, the name from column 60, not cut at the
    // panel's frame: it runs on to the next row.
    EXPECT_EQ(s.text(4, 47, 13), " Hello there ");
    EXPECT_EQ(s.text(4, 60, 21), "Maximilianbartholomew");
    EXPECT_EQ(s.text(5, 1, 11), "-ferdinand.");
    EXPECT_EQ(colours(s, 4, 60), "15/1");
    EXPECT_EQ(s.text(22, 6, 31), " │ Press spacebar to continue│ ");
}

// Enter alone brings the red screen and its alarm of 987 and 329 Hz, 165
// sound ticks each, until any key; then the name screen comes back.
TEST(Startup, EmptyNameSoundsTheAlarmUntilAnyKey) {
    // Two blanks and Enter, typed during the title, make an empty reply.
    auto r = run(run_tutor, "\"  \" Enter +2000 shot \"q\" shot");
    ASSERT_EQ(r.shots.size(), 3u);
    const con::Snapshot& red = r.shots[0];
    EXPECT_EQ(red.text(10, 10, 44), "Incorrect entry...Press Spacebar to continue");
    EXPECT_EQ(colours(red, 10, 10), "14/4");
    EXPECT_TRUE(blank_span(red, 1, 1, 80, 14, 4));
    EXPECT_TRUE(blank_span(red, 24, 1, 80, 14, 4));

    std::vector<con::sound_host::ToneChange> heard;
    for (const auto& t : r.tones)
        if (t.at <= red.at) heard.push_back(t);
    ASSERT_GE(heard.size(), 6u);
    for (std::size_t i = 0; i < heard.size(); ++i) {
        EXPECT_EQ(heard[i].hz, i % 2 ? 329u : 987u) << i;
        if (i > 0) {
            EXPECT_EQ(heard[i].at - heard[i - 1].at, 165 * kTick) << i;
        }
    }
    EXPECT_EQ(heard[0].divisor, 1193180u / 987);
    // The key ends it: the tone sounding and the one queued play out, then
    // silence.
    ASSERT_FALSE(r.tones.empty());
    EXPECT_EQ(r.tones.back().hz, 0u);
    EXPECT_LE(r.tones.back().at, red.at + (2 * 165 + 2) * kTick);

    const con::Snapshot& again = r.shots[1];
    EXPECT_EQ(again.text(4, 48, 23), "   TORVIK GUITAR TUTOR ");
    EXPECT_EQ(again.text(25, 10, 52), " Please type in your first name, then press enter?  ");
}

// Page 3 is added below page 2 in yellow without redrawing the panel; page
// 4 starts a fresh panel with its two exact lines.
TEST(Startup, IntroductionPagesThreeAndFour) {
    auto r = run(run_tutor, "\"bob\" Enter Space Space shot Space shot");
    ASSERT_EQ(r.shots.size(), 3u);
    const con::Snapshot& page3 = r.shots[0];
    EXPECT_NE(page3.text(4, 47, 27), std::string(27, ' '));   // page 2 still there
    EXPECT_EQ(colours(page3, 4, 48), "15/1");
    EXPECT_NE(page3.text(10, 47, 27), std::string(27, ' '));
    EXPECT_NE(page3.text(15, 47, 27), std::string(27, ' '));
    EXPECT_EQ(colours(page3, 10, 48), "14/1");
    EXPECT_EQ(page3.text(22, 6, 31), " │ Press spacebar to continue│ ");

    const con::Snapshot& page4 = r.shots[1];
    EXPECT_EQ(page4.text(5, 47, 25), " From the following menu ");
    EXPECT_EQ(page4.text(6, 47, 27), " press 1 to begin.         ");
    EXPECT_EQ(colours(page4, 5, 48), "15/1");
    for (int row : {3, 4, 7, 10, 15, 19})
        EXPECT_EQ(page4.text(row, 47, 27), std::string(27, ' ')) << row;
}

TEST(MainMenu, LinesAndColoursByMark) {
    SectionMarks marks;
    marks.fill(SectionMark::NotVisited);
    marks[1] = SectionMark::Visited;
    marks[5] = SectionMark::Visited;
    auto r = run([&] { draw_main_menu(marks); });
    const con::Snapshot& s = r.last();
    EXPECT_EQ(s.text(2, 24, 29), " ╔═════════════════════════╗ ");
    EXPECT_EQ(s.text(3, 24, 29), " ║   TORVIK GUITAR TUTOR   ║ ");
    EXPECT_EQ(s.text(4, 24, 29), " ╚═════════════════════════╝ ");
    EXPECT_EQ(colours(s, 3, 30), "14/1");
    const char* lines[] = {
        " Section 1 - Introduction           ", " Section 2 - Tuning the Guitar      ",
        " Section 3 - Three Simple Chords    ", " Section 4 - A finger picking style ",
        " Section 5 - An easy song to play   ", " SECTION 6 - Questions              ",
        "   QUIT                             ",
    };
    const char* backgrounds[] = {"14/1", "14/4", "14/1", "14/1", "14/1", "14/4", "14/1"};
    for (int i = 0; i < 7; ++i) {
        const int row = 7 + 2 * i;
        EXPECT_EQ(s.text(row, 23, 36), lines[i]) << row;
        EXPECT_EQ(colours(s, row, 23), backgrounds[i]) << row;
        EXPECT_EQ(colours(s, row, 58), backgrounds[i]) << row;
        EXPECT_EQ(s.text(row, 20, 3), " " + std::to_string(i + 1) + " ") << row;
        EXPECT_EQ(colours(s, row, 20), "14/0") << row;
        EXPECT_TRUE(blank_span(s, row + 1, 1, 80, 14, 3)) << row + 1;
    }
    EXPECT_EQ(s.text(21, 20, 39), "      CHOOSE A NUMBER (1-7)            ");
    EXPECT_EQ(colours(s, 21, 20), "0/7");
    EXPECT_EQ(s.border, 0);
}

// The keys of the introduction pages wait in the buffer and reach the menu
// oldest first: the spaces are dropped and the "1" of page 4 enters Section 1
// with no further key.  M then leaves the section (or is dropped by the
// menu) and the menu shows Section 1 as visited.
TEST(MainMenu, IntroductionKeysReachTheMenu) {
    auto r = run(run_tutor, "\"bob\" Enter Space Space Space \"1\" \"m\" shot");
    const con::Snapshot& s = r.shots.back();
    EXPECT_EQ(s.text(7, 23, 36), " Section 1 - Introduction           ");
    EXPECT_EQ(colours(s, 7, 23), "14/4");
    EXPECT_EQ(colours(s, 9, 23), "14/1");
    EXPECT_EQ(colours(s, 19, 23), "14/1");
}

TEST(MainMenu, OtherKeysAreIgnoredAndSevenQuits) {
    auto r = run(run_tutor, std::string(kToMenu) + " \"0\" \"8\" \"x\" Up F7 Enter shot \"7\"");
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.shots.front().text(21, 26, 21), "CHOOSE A NUMBER (1-7)");
    const con::Snapshot& s = r.last();
    for (int row = 1; row <= 25; ++row) EXPECT_TRUE(blank_span(s, row, 1, 80, 7, 0)) << row;
}

// Visited marks stay for the run; QUIT is always drawn as not visited.
TEST(MainMenu, VisitedMarksStay) {
    SectionMarks marks;
    marks.fill(SectionMark::NotVisited);
    auto r = run([&] { run_main_menu(marks, "Bob"); }, "\"6\" \"m\" \"6\" \"m\" shot \"7\"");
    EXPECT_TRUE(r.ended);
    EXPECT_EQ(marks[5], SectionMark::Visited);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(marks[i], SectionMark::NotVisited) << i;
    const con::Snapshot& s = r.shots.front();
    EXPECT_EQ(colours(s, 17, 23), "14/4");
    EXPECT_EQ(colours(s, 19, 23), "14/1");
}
