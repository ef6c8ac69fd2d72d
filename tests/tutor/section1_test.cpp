// Section 1, the introduction: its pages, the greeting figure, the sweep
// example and the right-handed and mirrored G charts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "tests/support/note_recorder.h"
#include "tests/support/tutor_test_support.h"
#include "tutor/charts.h"
#include "tutor/sections.h"

using namespace tutor;
using tutor_test::blank_span;
using tutor_test::colours;
using tutor_test::listen;

namespace {

// The prompts of the lesson in order; each gets a space unless a test puts
// its own keys there.
enum Place : std::size_t {
    kHeading = 0,
    kGreeting = 6,        // the repeat prompt under the greeting
    kSweep = 7,           // the repeat prompt after the sweep
    kRightHanded = 10,
    kMirrored = 11,
    kAdvice = 12,
    kWriter = 13,
    kQuestions = 14,
    kLast = 15,
    kPrompts = 16,
};

std::string keys_with(std::initializer_list<std::pair<Place, const char*>> changes) {
    std::vector<std::string> keys(kPrompts, "Space");
    for (auto [place, k] : changes) keys[place] = k;
    std::string out;
    for (const std::string& k : keys) out += k + " ";
    return out;
}

struct Lesson {
    SectionMark mark = SectionMark::NotVisited;
    std::vector<tutor_test::HeardNote> notes;
    con::VirtualResult result;
};

Lesson run_lesson(const std::string& keys, const std::string& name = "Bob") {
    Lesson l;
    tutor_test::Listening heard = listen([&] { run_section1(l.mark, name); }, keys, {}, {}, 3000);
    l.notes = std::move(heard.notes);
    l.result = std::move(heard.result);
    return l;
}

// The panel's right frame stands on every row: no line ran past it.
void expect_panel_intact(const con::Snapshot& s, const char* where) {
    for (int row = 3; row <= 19; ++row) EXPECT_EQ(s.text(row, 74, 1), "│") << where << " row " << row;
}

}  // namespace

// Every page in turn: a shot at each prompt shows its text inside the
// panel, and the lesson ends after the sixteenth.
TEST(Section1, PagesInOrderWithinThePanel) {
    std::string keys;
    for (std::size_t i = 0; i < kPrompts; ++i) keys += "shot Space ";
    Lesson l = run_lesson(keys);
    ASSERT_TRUE(l.result.ended);
    const auto& shots = l.result.shots;
    ASSERT_EQ(shots.size(), kPrompts + 1);
    for (std::size_t i = 0; i < kPrompts; ++i) expect_panel_intact(shots[i], std::to_string(i).c_str());

    EXPECT_EQ(shots[kHeading].text(4, 47, 25), "       SECTION 1         ");
    EXPECT_EQ(shots[kHeading].text(5, 47, 25), "     INTRODUCTION:-      ");
    EXPECT_EQ(colours(shots[kHeading], 4, 54), "15/1");
    EXPECT_EQ(shots[kHeading].border, 0);
    // Pages 2 to 4: rows 7-11 in yellow, then a fresh panel with rows 12-14
    // in white, then one with rows 15-18 in yellow.
    EXPECT_EQ(colours(shots[1], 7, 47), "14/1");
    EXPECT_FALSE(blank_span(shots[1], 11, 47, 27, 14, 1));
    EXPECT_TRUE(blank_span(shots[2], 7, 47, 27, 14, 1));
    EXPECT_FALSE(blank_span(shots[2], 12, 47, 27, 15, 1));
    EXPECT_EQ(colours(shots[2], 12, 47), "15/1");
    EXPECT_FALSE(blank_span(shots[3], 18, 47, 27, 14, 1));
    EXPECT_EQ(shots[4].text(4, 47, 25), "   Using this program:-  ");
    EXPECT_FALSE(blank_span(shots[5], 14, 47, 27, 14, 1));
    EXPECT_EQ(shots[kSweep].text(15, 47, 17), "(Try pressing R).");
    EXPECT_EQ(shots[9].text(12, 47, 16), "Let me explain:-");
    EXPECT_EQ(shots[kGreeting].text(22, 6, 31), " │  Or press R to Repeat     │ ");
    EXPECT_EQ(shots[kLast].text(22, 6, 31), " │  Or M to go to the menu   │ ");
    EXPECT_EQ(l.mark, SectionMark::Visited);
}

// The figure climbs the cyan screen and says hello from row 2; R clears
// the greeting and climbs again; after the loop rows 2-7 are cyan again
// from column 4 to 37.
TEST(Section1, GreetingFigureRepeatsOnR) {
    Lesson l = run_lesson(keys_with({{kGreeting, "shot \"r\" shot Space shot"}}));
    const auto& shots = l.result.shots;
    ASSERT_GE(shots.size(), 3u);
    for (const con::Snapshot* s : {&shots[0], &shots[1]}) {
        EXPECT_EQ(s->text(2, 6, 1), "☻");
        EXPECT_EQ(colours(*s, 2, 6), "12/1");
        EXPECT_EQ(s->text(2, 9, 12), " Hello Bob! ");
        EXPECT_EQ(colours(*s, 2, 9), "7/4");
        EXPECT_EQ(s->text(5, 5, 3), "▐│▌");
        for (int row = 9; row <= 19; ++row) EXPECT_EQ(s->text(row, 4, 5), "     ") << row;   // no trail
    }
    // The second climb took its fifteen paced frames.
    EXPECT_GE(shots[1].at - shots[0].at, con::ms_to_units(14 * kFigureFrameMs));
    const con::Snapshot& after = shots[2];   // at the sound page
    for (int row = 2; row <= 7; ++row) EXPECT_TRUE(blank_span(after, row, 4, 34, 3, 3)) << row;
}

// A name of more than 20 characters leaves its tail right of column 37.
TEST(Section1, LongGreetingLeavesItsTail) {
    Lesson l = run_lesson(keys_with({{kSweep, "shot Space"}}), "Bartholomewmaximilianjoe");
    const con::Snapshot& s = l.result.shots[0];
    EXPECT_TRUE(blank_span(s, 2, 4, 34, 3, 3));
    EXPECT_EQ(s.text(2, 38, 4), "oe! ");
    EXPECT_EQ(colours(s, 2, 38), "7/4");
}

// The sweep from 100 Hz up; R plays it again, and an R typed while it
// sounds answers the repeat prompt as soon as it is drawn.
TEST(Section1, SweepRepeatsOnR) {
    const struct {
        const char* keys;
        std::size_t sweeps;
    } cases[] = {{"Space", 1}, {"\"R\" \"r\" Space", 3}};
    for (const auto& c : cases) {
        Lesson l = run_lesson(keys_with({{kSweep, c.keys}}));
        std::size_t starts = 0;
        for (const auto& n : l.notes) starts += n.hz == 100;
        EXPECT_EQ(starts, c.sweeps) << c.keys;
        EXPECT_TRUE(l.result.ended) << c.keys;
    }
    // Typed during the greeting's prompt, the R reaches the sweep's prompt.
    Lesson l = run_lesson(keys_with({{kGreeting, "burst{ Space \"r\" }"}, {kSweep, "Space"}}));
    std::size_t starts = 0;
    for (const auto& n : l.notes) starts += n.hz == 100;
    EXPECT_EQ(starts, 2u);
}

// The right-handed G, then the mirrored one beside it with the divider and
// the label; both vanish with the advice page.
TEST(Section1, RightHandedAndMirroredCharts) {
    Lesson l = run_lesson(keys_with({{kRightHanded, "shot Space"},
                                     {kMirrored, "shot Space"},
                                     {kAdvice, "shot Space"},
                                     {kWriter, "shot Space"},
                                     {kQuestions, "shot Space"}}));
    const auto& shots = l.result.shots;
    ASSERT_GE(shots.size(), 5u);
    const con::Snapshot& right = shots[0];
    EXPECT_EQ(right.text(5, 5, 11), "╒═╤═╤═╤═╤═╕");
    EXPECT_EQ(right.text(4, 6, 9), " G major ");
    EXPECT_EQ(right.text(10, 4, 3), " 2 ");    // string 6, fret 3
    EXPECT_EQ(right.text(10, 14, 3), " 3 ");   // string 1, fret 3
    EXPECT_EQ(colours(right, 6, 5), "0/3");
    EXPECT_EQ(right.text(5, 25, 11), "           ");
    EXPECT_EQ(right.text(2, 20, 1), " ");

    const con::Snapshot& both = shots[1];
    EXPECT_EQ(both.text(5, 5, 11), "╒═╤═╤═╤═╤═╕");
    EXPECT_EQ(both.text(5, 25, 11), "╒═╤═╤═╤═╤═╕");
    EXPECT_EQ(both.text(8, 32, 3), " 1 ");    // the mirrored string 5, fret 2
    EXPECT_EQ(both.text(10, 24, 3), " 3 ");   // string 1 now on the left
    for (int row = 2; row <= 15; ++row) {
        EXPECT_EQ(both.text(row, 20, 1), "|") << row;
        EXPECT_EQ(colours(both, row, 20), "15/3") << row;
    }
    EXPECT_EQ(both.text(16, 20, 1), " ");
    EXPECT_EQ(both.text(12, 22, 19), "Left handed version");
    EXPECT_EQ(colours(both, 12, 22), "0/3");
    EXPECT_FALSE(blank_span(both, 17, 47, 27, 14, 1));
    EXPECT_TRUE(blank_span(both, 4, 47, 27, 14, 1));   // the panel was drawn afresh

    for (int row = 2; row <= 18; ++row) EXPECT_TRUE(blank_span(shots[2], row, 2, 39, 0, 3)) << row;

    const con::Snapshot& writer = shots[3];
    EXPECT_EQ(writer.text(9, 2, 29), "This had several advantages:-");
    EXPECT_EQ(writer.text(10, 2, 2), "1/");
    EXPECT_EQ(writer.text(13, 2, 2), "2/");
    EXPECT_EQ(writer.text(17, 2, 2), "3/");
    EXPECT_EQ(colours(writer, 2, 2), "0/3");
    EXPECT_EQ(writer.text(4, 47, 27), shots[2].text(4, 47, 27));   // the panel kept
    for (int row = 2; row <= 18; ++row) EXPECT_EQ(writer.text(row, 44, 1), " ") << row;

    for (int row = 2; row <= 18; ++row) EXPECT_TRUE(blank_span(shots[4], row, 2, 42, 0, 3)) << row;
}

// M at a page prompt returns at once, the section marked visited; the
// repeat prompts drop it.
TEST(Section1, MenuAtAPage) {
    const struct {
        const char* name;
        std::string keys;
    } cases[] = {
        {"first", "\"m\""},
        {"right_handed_chart", keys_with({{kRightHanded, "\"M\""}})},
        {"last", keys_with({{kLast, "\"m\""}})},
    };
    for (const auto& c : cases) {
        Lesson l = run_lesson(c.keys);
        EXPECT_TRUE(l.result.ended) << c.name;
        EXPECT_EQ(l.mark, SectionMark::Visited) << c.name;
    }
    // At the first prompt: nothing else drawn.
    Lesson l = run_lesson("\"m\"");
    EXPECT_TRUE(blank_span(l.result.last(), 7, 47, 27, 14, 1));
    // M at the greeting's repeat prompt is dropped; the space goes on.
    Lesson g = run_lesson(keys_with({{kGreeting, "\"m\" Space"}}));
    EXPECT_TRUE(g.result.ended);
    std::size_t sweeps = 0;
    for (const auto& n : g.notes) sweeps += n.hz == 100;
    EXPECT_EQ(sweeps, 1u);
}
