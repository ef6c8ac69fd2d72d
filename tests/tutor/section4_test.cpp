// Section 4: the finger labels, the slow and fluent picking demonstrations
// with their walking markers, the review screen and leaving for the menu.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "console/sound.h"
#include "tests/support/note_recorder.h"
#include "tests/support/tutor_test_support.h"
#include "tutor/sections.h"

using namespace tutor;
using tutor_test::blank_span;
using tutor_test::colours;
using tutor_test::kTick;
using tutor_test::Listening;

namespace {

std::string spaces(int n) {
    std::string keys;
    for (int i = 0; i < n; ++i) keys += "Space ";
    return keys;
}

// The lesson's marker row under its chart, and the review charts' row.
const std::vector<tutor_test::Span> kSpans = {{10, 15, 11}, {15, 4, 41}};
enum { kLessonRow, kReviewRow };

SectionMark g_mark = SectionMark::NotVisited;

// The section after strings that left another tempo and length: every
// demonstration names its own.
void section4_after_other_music() {
    con::play_music("T200L2");
    g_mark = SectionMark::NotVisited;
    run_section4(g_mark, "Ann");
}

// Through the whole lesson: R at the slow G, the fluent C and the fluent D,
// then D, G and c on the review screen, each key after the last note has
// begun; shots at the label lines, after the demonstrations, on the review
// screen and on the last page.
const std::string kThrough =
    spaces(5) + "shot Space " +                          // G label
    "+400 \"r\" +400 shot Space shot Space " +           // G slow twice; blanked
    "+400 Space Space shot Space " +                     // G fluent; C label
    "+400 Space Space +400 \"R\" +400 shot Space " +     // C slow; C fluent twice
    "Space shot Space " +                                // D label
    "+400 Space +400 \"r\" +400 shot Space " +           // D slow; D fluent twice
    "Space +400 \"d\" +400 \"G\" +400 \"c\" +400 shot Space shot Space ";

// The three chord-sound questions (D, G, C: 3, 1, 2 are right), each after
// its "Listen" page, each answer screen ended once the feedback's second
// has run out; then the score page and its verdict, with shots.
std::string answers(const char* keys) {
    std::string out;
    for (int i = 0; i < 3; ++i) out += std::string("Space \"") + keys[i] + "\" +1500 Space ";
    return out + "shot Space shot Space";
}

struct Pattern {
    const char* name;
    std::vector<unsigned> hz;
    std::vector<int> cols;   // the marker of each note: T, X, Y, Z, Y, X
    con::Time tone, period;  // in sound ticks
};

// Length 5: 420 ticks of tone and 60 of silence; length 15: 138 and 19.
const Pattern kGSlow{"G slow", {98, 196, 247, 392, 247, 196}, {15, 21, 23, 25, 23, 21}, 420, 480};
const Pattern kGFluent{"G fluent", {98, 196, 247, 392, 247, 196}, {15, 21, 23, 25, 23, 21}, 138, 157};
const Pattern kCSlow{"C slow", {131, 196, 262, 330, 262, 196}, {17, 21, 23, 25, 23, 21}, 420, 480};
const Pattern kCFluent{"C fluent", {131, 196, 262, 330, 262, 196}, {17, 21, 23, 25, 23, 21}, 138, 157};
// The thumb on D of octave 1, under string 4.
const Pattern kDSlow{"D slow", {147, 220, 294, 370, 294, 220}, {19, 21, 23, 25, 23, 21}, 420, 480};
const Pattern kDFluent{"D fluent", {147, 220, 294, 370, 294, 220}, {19, 21, 23, 25, 23, 21}, 138, 157};
// The review screen's picking patterns, on its row 15.
const Pattern kPickD{"pick_d", {110, 220, 294, 370, 294, 220}, {34, 36, 38, 40, 38, 36}, 138, 157};
const Pattern kPickG{"pick_g", {98, 196, 247, 392, 247, 196}, {4, 10, 12, 14, 12, 10}, 138, 157};
const Pattern kPickC{"pick_c", {131, 196, 262, 330, 262, 196}, {19, 23, 25, 27, 25, 23}, 138, 157};

// One demonstration from note `first`: its notes and, as each begins, its
// marker alone on the row.
void expect_pattern(const Listening& l, std::size_t first, const Pattern& p, int span,
                    int row_col) {
    ASSERT_LE(first + 6, l.notes.size()) << p.name;
    const char letters[] = "TXYZYX";
    for (std::size_t i = 0; i < 6; ++i) {
        const tutor_test::HeardNote& n = l.notes[first + i];
        std::string row(span == kLessonRow ? 11 : 41, ' ');
        row[static_cast<std::size_t>(p.cols[i] - row_col)] = letters[i];
        EXPECT_EQ(n.hz, p.hz[i]) << p.name << " note " << i;
        EXPECT_EQ(n.tone, p.tone * kTick) << p.name << " note " << i;
        EXPECT_EQ(n.spans[static_cast<std::size_t>(span)], row) << p.name << " note " << i;
        if (i > 0) {
            EXPECT_EQ(n.at - l.notes[first + i - 1].at, p.period * kTick) << p.name << " note " << i;
        }
    }
}

}  // namespace

TEST(Section4, DemonstrationsRepeatAndTheReviewPicks) {
    Listening l = tutor_test::listen(section4_after_other_music, kThrough + answers("312"), kSpans);
    EXPECT_EQ(g_mark, SectionMark::Visited);
    EXPECT_TRUE(l.result.ended);
    // Then the first question's chord, D picked with the thumb on A.
    ASSERT_GE(l.notes.size(), 78u);
    EXPECT_EQ(l.notes[72].hz, 110u);
    std::size_t n = 0;
    for (const Pattern* p : {&kGSlow, &kGSlow, &kGFluent, &kCSlow, &kCFluent, &kCFluent, &kDSlow,
                             &kDFluent, &kDFluent}) {
        expect_pattern(l, n, *p, kLessonRow, 15);
        n += 6;
    }
    for (const Pattern* p : {&kPickD, &kPickG, &kPickC}) {
        expect_pattern(l, n, *p, kReviewRow, 4);
        n += 6;
    }
}

TEST(Section4, LabelLinesAndWhatTheDemonstrationsLeave) {
    auto r = tutor_test::listen(section4_after_other_music, kThrough + answers("312"), kSpans).result;
    ASSERT_GE(r.shots.size(), 9u);
    // The label lines, black on cyan under the lesson chart.
    const struct {
        int shot;
        const char* label;
        const char* chord;
    } labels[] = {{0, "T     X Y Z", " G major "}, {3, "  T   X Y Z", " C major "},
                  {5, "    T X Y Z", " D major "}};
    for (const auto& c : labels) {
        const con::Snapshot& s = r.shots[static_cast<std::size_t>(c.shot)];
        EXPECT_EQ(s.text(10, 15, 11), c.label) << c.shot;
        EXPECT_EQ(colours(s, 10, 15 + static_cast<int>(std::string(c.label).find('T'))), "0/3")
            << c.shot;
        EXPECT_EQ(s.text(2, 16, 9), c.chord) << c.shot;
        EXPECT_EQ(s.text(3, 15, 11), "╒═╤═╤═╤═╤═╕") << c.shot;
    }
    // After a demonstration only the X under string 3 stays, until the
    // row is blanked in the prompt's yellow on cyan.
    for (int shot : {1, 4, 6}) EXPECT_EQ(r.shots[static_cast<std::size_t>(shot)].text(10, 15, 11),
                                         "      X    ") << shot;
    EXPECT_TRUE(blank_span(r.shots[2], 10, 15, 15, 14, 3));
    EXPECT_EQ(r.shots[2].text(12, 47, 22), "Practice until you can");
    // The fluent D follows its text without a prompt.
    EXPECT_EQ(r.shots[6].text(12, 47, 25), "Played fluently, this    ");
    EXPECT_EQ(r.shots[6].text(22, 6, 31), " │  Or press R to Repeat     │ ");

    const con::Snapshot& review = r.shots[7];
    EXPECT_EQ(review.text(4, 47, 24), "You can play any of the ");
    EXPECT_EQ(review.text(6, 47, 10), "G,C or D:-");
    EXPECT_EQ(colours(review, 4, 47), "15/1");
    EXPECT_EQ(review.text(7, 5, 9), " G major ");
    EXPECT_EQ(review.text(8, 30, 11), "╒═╤═╤═╤═╤═╕");
    EXPECT_EQ(review.text(15, 4, 41).find('X'), 19u);   // pick_c's X under string 3
    EXPECT_EQ(review.border, 3);

    const con::Snapshot& last = r.shots[8];
    EXPECT_TRUE(blank_span(last, 15, 4, 41, 0, 3));
    EXPECT_EQ(last.text(4, 47, 25), "Finally, some questions:-");
}

// M at a page returns at once; the review screen may be left at once.
TEST(Section4, MenuFromAPageAndTheReviewLeftAtOnce) {
    const struct {
        std::string keys;
        std::size_t notes;
        bool reviewed;   // the last page was reached
    } cases[] = {
        {"\"m\"", 0, false},
        {spaces(5) + "\"M\"", 0, false},
        {spaces(6) + "Space \"m\"", 6, false},
        // Through the D demonstrations, which need only two answers between
        // them, to the review screen, left at once.
        {spaces(6) + "Space Space Space " + spaces(2) + "Space Space Space Space " + spaces(1) +
             "Space Space Space Space \"m\"",
         36, true},
    };
    for (const auto& c : cases) {
        Listening l = tutor_test::listen(section4_after_other_music, c.keys, kSpans);
        EXPECT_TRUE(l.result.ended) << c.keys;
        EXPECT_EQ(g_mark, SectionMark::Visited) << c.keys;
        EXPECT_EQ(l.notes.size(), c.notes) << c.keys;
        EXPECT_EQ(l.result.last().text(4, 47, 25) == "Finally, some questions:-", c.reviewed)
            << c.keys;
    }
}

// The chord-sound questions follow, then the score of this visit's three.
TEST(Section4, QuestionsAndTheScorePage) {
    const struct {
        const char* keys;
        const char* scored;
        bool excellent;
    } cases[] = {
        {"312", "you have scored 3 out of a", true},
        {"311", "you have scored 2 out of a", false},
    };
    for (const auto& c : cases) {
        auto r = tutor_test::run(section4_after_other_music, kThrough + answers(c.keys), 400000);
        EXPECT_TRUE(r.ended) << c.keys;
        ASSERT_GE(r.shots.size(), 11u) << c.keys;
        EXPECT_EQ(r.shots[9].text(6, 47, 26), c.scored) << c.keys;
        EXPECT_EQ(r.shots[9].text(7, 47, 21), "possible total of 3 .") << c.keys;
        EXPECT_EQ(r.shots[10].text(9, 47, 27) == "That is an excellent score ", c.excellent) << c.keys;
        EXPECT_EQ(r.shots[10].text(9, 47, 25) == "Perhaps you should re-do ", !c.excellent) << c.keys;
    }
}
