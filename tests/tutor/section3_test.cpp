// Section 3: the frets, the chord soundings with their stars, the silent
// string, the review screen and leaving for the menu.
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
using tutor_test::run;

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

// The section as the menu runs it, after a picking pattern (as in Section
// 4 or the questions) has left the music state at length 15.
void section3_after_picking() {
    con::play_music("mfT60l15o0g");
    con::delay_ms(500);
    g_mark = SectionMark::NotVisited;
    run_section3(g_mark, "Ann");
}

// Through the whole lesson: R once at each sounding, then G, C, d and D on
// the review screen, each key after the last note has begun; shots where
// the fretboard, the cut, the silent strings, the review and the last page
// stand.
const std::string kThrough =
    spaces(4) + "shot Space shot Space shot " + spaces(4) + "+400 \"r\" +400 Space " + spaces(3) +
    "+400 \"R\" +400 Space shot " + spaces(4) + "+400 \"r\" +400 Space shot " + spaces(2) +
    "+400 \"g\" +400 \"C\" +400 \"d\" +400 \"D\" +400 shot Space shot Space ";

// The three chord-shape questions answered (D, G, C are right: 3, 1, 2),
// each answer screen ended by `last` once the feedback's second has run
// out; then the score page and its verdict, with shots.
std::string answers(const char* keys, const char* last = "Space") {
    std::string out;
    for (int i = 0; i < 3; ++i) {
        out += std::string("\"") + keys[i] + "\" +1500 ";
        out += i < 2 ? "Space " : std::string(last) + " ";
    }
    return out + "shot Space shot Space";
}

struct Sounding {
    const char* name;
    std::vector<unsigned> hz;
    std::vector<int> star_cols;
};

const Sounding kG{"G", {98, 123, 147, 196, 247, 392}, {15, 17, 19, 21, 23, 25}};
const Sounding kC{"C", {131, 165, 196, 262, 330}, {17, 19, 21, 23, 25}};
const Sounding kD{"D", {110, 147, 220, 294, 370}, {17, 19, 21, 23, 25}};

// Checks one sounding starting at note `first`: the notes at length 8
// (262 ticks of tone, a note every 299 ticks) and the stars on `row`
// (starting at `row_col`), each there as its note begins.
void expect_sounding(const Listening& l, std::size_t first, const Sounding& s, int span,
                     int row_col, int col_shift) {
    ASSERT_LE(first + s.hz.size(), l.notes.size()) << s.name;
    std::string stars(span == kLessonRow ? 11 : 41, ' ');
    for (std::size_t i = 0; i < s.hz.size(); ++i) {
        const tutor_test::HeardNote& n = l.notes[first + i];
        stars[static_cast<std::size_t>(s.star_cols[i] + col_shift - row_col)] = '*';
        EXPECT_EQ(n.hz, s.hz[i]) << s.name << " note " << i;
        EXPECT_EQ(n.tone, 262 * kTick) << s.name << " note " << i;
        EXPECT_EQ(n.spans[static_cast<std::size_t>(span)], stars) << s.name << " note " << i;
        if (i > 0) {
            EXPECT_EQ(n.at - l.notes[first + i - 1].at, 299 * kTick) << s.name << " note " << i;
        }
    }
}

}  // namespace

// Every sounding twice (R clears the stars and sounds the chord again), the
// D sounding at the length the C sounding left; on the review screen the
// strums in any order and case, the D strum sounding like the others.
TEST(Section3, SoundingsRepeatAndTheReviewStrums) {
    Listening l = tutor_test::listen(section3_after_picking, kThrough + answers("312"), kSpans);
    EXPECT_EQ(g_mark, SectionMark::Visited);
    EXPECT_TRUE(l.result.ended);
    // The note played before the section, then 12 + 10 + 10 + 21 (then the
    // questions' sweeps).
    ASSERT_GE(l.notes.size(), 54u);
    std::size_t n = 1;
    for (const Sounding* s : {&kG, &kG, &kC, &kC, &kD, &kD}) {
        expect_sounding(l, n, *s, kLessonRow, 15, 0);
        n += s->hz.size();
    }
    // The review charts stand at columns 4, 17 and 30: the stars of G are
    // 11 columns left of the lesson's, those of C and D 2 and 15 right.
    expect_sounding(l, n, kG, kReviewRow, 4, -11);
    expect_sounding(l, n + 6, kC, kReviewRow, 4, 2);
    expect_sounding(l, n + 11, kD, kReviewRow, 4, 15);
    expect_sounding(l, n + 16, kD, kReviewRow, 4, 15);
}

TEST(Section3, FretsArrowsTheCutAndTheSilentString) {
    auto r = tutor_test::listen(section3_after_picking, kThrough + answers("312"), kSpans).result;
    ASSERT_GE(r.shots.size(), 7u);

    const con::Snapshot& frets = r.shots[0];
    EXPECT_EQ(frets.text(3, 15, 11), "╒═╤═╤═╤═╤═╕");
    EXPECT_EQ(frets.text(16, 15, 11), "│ │ │ │ │ │");
    EXPECT_TRUE(blank_span(frets, 17, 15, 12, 14, 3));
    EXPECT_EQ(frets.text(7, 7, 5), "FRETS");
    EXPECT_EQ(colours(frets, 7, 7), "0/3");
    for (int row : {5, 7, 9}) {
        EXPECT_EQ(frets.text(row, 13, 2), "->") << row;
        EXPECT_EQ(colours(frets, row, 13), "8/3") << row;
        EXPECT_TRUE(frets.cell(row, 14).blink()) << row;
    }
    EXPECT_FALSE(frets.cell(7, 7).blink());

    const con::Snapshot& closer = r.shots[1];
    for (int row : {5, 7, 9}) EXPECT_TRUE(blank_span(closer, row, 7, 8, 0, 3)) << row;
    EXPECT_EQ(closer.text(9, 15, 11), "├─┼─┼─┼─┼─┤");   // the board is still whole

    const con::Snapshot& chart = r.shots[2];
    EXPECT_EQ(chart.text(3, 15, 11), "╒═╤═╤═╤═╤═╕");
    EXPECT_EQ(chart.text(9, 15, 11), "└─┴─┴─┴─┴─┘");
    for (int row = 10; row <= 19; ++row) EXPECT_TRUE(blank_span(chart, row, 15, 16, 14, 3)) << row;

    // After the C sounding, and again after the D sounding, only the
    // flashing star under string 6 stands on the marker row.
    for (const con::Snapshot* s : {&r.shots[3], &r.shots[4]}) {
        EXPECT_EQ(s->text(10, 15, 1), "*");
        EXPECT_TRUE(s->cell(10, 15).blink());
        EXPECT_EQ(colours(*s, 10, 15), "12/3");
        EXPECT_EQ(s->text(10, 16, 14), std::string(14, ' '));
    }
    EXPECT_EQ(r.shots[3].text(2, 16, 9), " C major ");
    EXPECT_EQ(r.shots[4].text(2, 16, 9), " D major ");

    const con::Snapshot& review = r.shots[5];
    EXPECT_EQ(review.text(4, 47, 24), "You can play any of the ");
    EXPECT_EQ(review.text(5, 47, 24), "chords shown by pressing");
    EXPECT_EQ(review.text(6, 47, 10), "G,C or D:-");
    EXPECT_EQ(review.text(7, 5, 9), " G major ");
    EXPECT_EQ(review.text(7, 18, 9), " C major ");
    EXPECT_EQ(review.text(7, 31, 9), " D major ");
    EXPECT_EQ(review.text(22, 6, 31), " │ G,C or D for chord sound  │ ");
    EXPECT_EQ(review.border, 3);
    EXPECT_TRUE(blank_span(review, 3, 15, 11, 0, 3));   // the lesson chart is gone

    const con::Snapshot& last = r.shots[6];
    EXPECT_TRUE(blank_span(last, 15, 4, 41, 0, 3));
    EXPECT_EQ(last.text(4, 47, 25), "Finally, some questions:-");
    EXPECT_EQ(last.text(7, 5, 9), " G major ");   // the charts stay
}

// M at a page returns at once; the review screen may be left at once.
TEST(Section3, MenuFromAPageAndTheReviewLeftAtOnce) {
    const struct {
        std::string keys;
        std::size_t notes;   // heard in the section
        bool reviewed;       // the last page was reached
    } cases[] = {
        {"\"m\"", 0, false},
        {spaces(4) + "\"M\"", 0, false},
        {spaces(11) + "\"m\"", 6, false},
        {spaces(10) + "\"r\" Space " + spaces(3) + "Space " + spaces(2) + "\"m\"", 17, false},
        {spaces(10) + "Space " + spaces(3) + "Space " + spaces(4) + "Space " + spaces(2) +
             "Space \"m\"",
         16, true},
    };
    for (const auto& c : cases) {
        Listening l = tutor_test::listen(section3_after_picking, c.keys, kSpans);
        EXPECT_TRUE(l.result.ended) << c.keys;
        EXPECT_EQ(g_mark, SectionMark::Visited) << c.keys;
        EXPECT_EQ(l.notes.size(), c.notes + 1) << c.keys;
        EXPECT_EQ(l.result.last().text(4, 47, 25) == "Finally, some questions:-", c.reviewed)
            << c.keys;
        EXPECT_TRUE(blank_span(l.result.last(), 21, 6, 31, 14, 3)) << c.keys;
    }
}

// The chord-shape questions follow, then the score of this visit's three.
TEST(Section3, QuestionsAndTheScorePage) {
    const struct {
        const char* keys;
        const char* last;   // the key that ends the third answer screen
        const char* scored;
        bool excellent;
        bool verdict;       // M at the score page leaves before it
    } cases[] = {
        {"312", "Space", "you have scored 3 out of a", true, true},
        {"322", "Space", "you have scored 2 out of a", false, true},
        {"123", "Space", "you have scored 0 out of a", false, true},
        // An M on the last answer screen stays queued and answers the
        // score page's prompt.
        {"312", "\"m\"", "you have scored 3 out of a", true, false},
    };
    for (const auto& c : cases) {
        auto r = run(section3_after_picking, kThrough + answers(c.keys, c.last), 400000);
        EXPECT_TRUE(r.ended) << c.keys;
        ASSERT_GE(r.shots.size(), 8u) << c.keys;
        const con::Snapshot& score = r.shots[7];
        EXPECT_EQ(score.text(5, 47, 9), "Well Ann,") << c.keys;
        EXPECT_EQ(score.text(6, 47, 26), c.scored) << c.keys;
        EXPECT_EQ(score.text(7, 47, 21), "possible total of 3 .") << c.keys;
        const con::Snapshot& last = c.verdict ? r.shots[8] : r.last();
        EXPECT_EQ(last.text(9, 47, 27) == "That is an excellent score ", c.verdict && c.excellent)
            << c.keys;
        EXPECT_EQ(last.text(9, 47, 25) == "Perhaps you should re-do ", c.verdict && !c.excellent)
            << c.keys;
    }
}
