// Section 2, tuning the guitar: the strings named and sounded, each string
// tuned with R to repeat, the three tuning questions and the score page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "tests/support/note_recorder.h"
#include "tests/support/tutor_test_support.h"
#include "tutor/sections.h"

using namespace tutor;
using tutor_test::blank_span;
using tutor_test::colours;
using tutor_test::listen;
using tutor_test::kTick;

namespace {

// One key for each prompt of the lesson, in order, all spaces; a test puts
// its own keys (and shots) in the places it needs.
enum Place : std::size_t {
    kHeading = 0,
    kStringsShown = 4,
    kWholeGuitar = 8,        // the repeat prompt after the first run
    kBeforeBassE = 11,
    kTuneBassE = 12,         // the repeat prompts of the six tuning steps
    kTuneA = 14,
    kTuneD = 16,
    kTuneG = 18,
    kTuneB = 20,
    kTuneHighE = 22,
    kWholeGuitarAgain = 25,
    kQuestionsNext = 26,
    kLessonPrompts = 27,
};

std::vector<std::string> lesson_keys() { return std::vector<std::string>(kLessonPrompts, "Space"); }

// The tuning answers (right: 2, 3, 2), each given time for its feedback.
std::string answers(const char* keys) {
    std::string out;
    for (const char* k = keys; *k; ++k) out += std::string(" \"") + *k + "\" +4500 Space";
    return out;
}

std::string join(const std::vector<std::string>& keys) {
    std::string out;
    for (const std::string& k : keys) out += k + " ";
    return out;
}

struct Lesson {
    SectionMark mark = SectionMark::NotVisited;
    std::vector<tutor_test::HeardNote> notes;
    con::VirtualResult result;
};

Lesson run_lesson(const std::string& keys) {
    Lesson l;
    tutor_test::Listening heard = listen([&] { run_section2(l.mark, "Bob"); }, keys, {}, {}, 3000);
    l.notes = std::move(heard.notes);
    l.result = std::move(heard.result);
    return l;
}

const unsigned kOpenStringHz[] = {82, 110, 147, 196, 247, 330};

}  // namespace

// The whole-guitar runs (eighth notes at tempo 60: 262 ticks of tone every
// 299) and the six tuning notes (quarter notes: 525 ticks of tone, 75 of
// silence), in that order, to the tick.
TEST(Section2, NotesOfTheRunsAndTheTuningSteps) {
    Lesson l = run_lesson(join(lesson_keys()) + answers("232") + " Space Space");
    ASSERT_TRUE(l.result.ended);
    const auto notes = l.notes;
    ASSERT_GE(notes.size(), 18u);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(notes[i].hz, kOpenStringHz[i]) << i;
        EXPECT_EQ(notes[i].tone, 262 * kTick) << i;
        EXPECT_EQ(notes[i].at - notes[0].at, static_cast<con::Time>(i) * 299 * kTick) << i;
        EXPECT_EQ(notes[6 + i].hz, kOpenStringHz[i]) << "tuning " << i;
        EXPECT_EQ(notes[6 + i].tone, 525 * kTick) << "tuning " << i;
        EXPECT_EQ(notes[12 + i].hz, kOpenStringHz[i]) << "again " << i;
        EXPECT_EQ(notes[12 + i].at - notes[12].at, static_cast<con::Time>(i) * 299 * kTick) << i;
    }
    EXPECT_EQ(notes[18].hz, 250u);   // then the first answer's Correct sweep
    EXPECT_EQ(l.mark, SectionMark::Visited);
}

// The strings picture, the letters of the first run staying until the bass
// E step redraws the picture, and the tuning steps with their letter and,
// for the three bass strings only, the reminder.
TEST(Section2, LettersAndReminders) {
    auto keys = lesson_keys();
    keys[kStringsShown] = "shot Space";
    keys[kBeforeBassE] = "shot Space";
    const Place tuning[] = {kTuneBassE, kTuneA, kTuneD, kTuneG, kTuneB, kTuneHighE};
    for (Place p : tuning) keys[p] = "shot Space";
    Lesson l = run_lesson(join(keys));
    const auto& shots = l.result.shots;
    ASSERT_GE(shots.size(), 8u);

    const con::Snapshot& strings = shots[0];
    for (int row = 3; row <= 18; ++row) EXPECT_EQ(strings.text(row, 15, 11), "▐ ▐ ▐ │ │ │") << row;
    EXPECT_EQ(strings.text(7, 47, 27), "There are six strings on   ");

    EXPECT_EQ(shots[1].text(7, 15, 11), "E A D G B E");
    EXPECT_EQ(colours(shots[1], 7, 17), "15/3");
    const char letters[] = "EADGBE";
    for (int i = 0; i < 6; ++i) {
        const con::Snapshot& s = shots[2 + i];
        // Only this string's letter stands over the picture.
        for (int c = 0; c < 6; ++c) {
            const std::string picture = c < 3 ? "▐" : "│";
            EXPECT_EQ(s.text(7, 15 + 2 * c, 1), c == i ? std::string(1, letters[c]) : picture)
                << i << " " << c;
        }
        const bool reminder = i < 3;
        EXPECT_EQ(blank_span(s, 10, 47, 27, 14, 1), !reminder) << i;
        if (reminder) {
            EXPECT_EQ(colours(s, 10, 47), "14/1") << i;
        }
        EXPECT_EQ(s.text(22, 6, 31), " │  Or press R to Repeat     │ ") << i;
    }
}

// R at a tuning step plays its note again and writes its letter again over
// a fresh picture; R after a whole-guitar run replays all six notes.
TEST(Section2, RepeatsOnR) {
    auto keys = lesson_keys();
    keys[kWholeGuitar] = "\"r\" Space";
    keys[kTuneD] = "\"R\" \"r\" shot Space";
    Lesson l = run_lesson(join(keys));
    const auto notes = l.notes;
    ASSERT_GE(notes.size(), 12u + 6u + 2u);
    for (std::size_t i = 0; i < 12; ++i) EXPECT_EQ(notes[i].hz, kOpenStringHz[i % 6]) << i;
    // The tuning notes: bass E, A, then D three times, G, B, high E.
    const unsigned tuning[] = {82, 110, 147, 147, 147, 196, 247, 330};
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(notes[12 + i].hz, tuning[i]) << i;
        EXPECT_EQ(notes[12 + i].tone, 525 * kTick) << i;
    }
    ASSERT_FALSE(l.result.shots.empty());
    EXPECT_EQ(l.result.shots[0].text(7, 19, 1), "D");
}

struct ScoreCase {
    const char* name;
    const char* answers;
    const char* scored;
    std::vector<const char*> advice;   // rows 9 on
};

void PrintTo(const ScoreCase& c, std::ostream* os) { *os << c.name; }

class Section2Score : public ::testing::TestWithParam<ScoreCase> {};

TEST_P(Section2Score, ScorePageAndAdvice) {
    const ScoreCase& c = GetParam();
    Lesson l = run_lesson(join(lesson_keys()) + answers(c.answers) + " shot Space shot Space");
    ASSERT_TRUE(l.result.ended);
    const auto& shots = l.result.shots;
    ASSERT_EQ(shots.size(), 3u);
    const con::Snapshot& score = shots[0];
    EXPECT_EQ(score.text(5, 47, 9), "Well Bob,");
    EXPECT_EQ(score.text(6, 47, 26), std::string("you have scored") + c.scored + "out of a");
    EXPECT_EQ(score.text(7, 47, 21), "possible total of 3 .");
    EXPECT_EQ(colours(score, 7, 47), "15/1");
    EXPECT_EQ(score.text(21, 6, 31), " │ Press spacebar to continue│ ");
    EXPECT_EQ(score.text(22, 6, 31), " │  Or M to go to the menu   │ ");
    EXPECT_TRUE(blank_span(score, 9, 47, 27, 14, 1));
    const con::Snapshot& advice = shots[1];
    for (std::size_t i = 0; i < c.advice.size(); ++i) {
        const int row = 9 + static_cast<int>(i);
        EXPECT_EQ(advice.text(row, 47, static_cast<int>(std::string(c.advice[i]).size())), c.advice[i]) << row;
        EXPECT_EQ(colours(advice, row, 47), "14/1") << row;
    }
    EXPECT_TRUE(blank_span(advice, 9 + static_cast<int>(c.advice.size()), 47, 27, 14, 1));
}

INSTANTIATE_TEST_SUITE_P(
    Scores, Section2Score,
    ::testing::Values(
        ScoreCase{"three", "232", " 3 ", {"That is an excellent score "}},
        ScoreCase{"two", "212", " 2 ",
                  {"Perhaps you should re-do ", "this section again to make", "sure you understand it.  "}},
        ScoreCase{"none", "121", " 0 ",
                  {"Perhaps you should re-do ", "this section again to make", "sure you understand it.  "}}),
    [](const auto& info) { return std::string(info.param.name); });

// M at a page prompt, the score page's included, returns at once: nothing
// more is drawn or sounded.
TEST(Section2, MenuAtAnyPage) {
    const struct {
        const char* name;
        std::string keys;
        const char* last_text;   // the panel line the last screen still shows
        std::size_t notes;
    } cases[] = {
        {"heading", "\"m\"", "   TUNING YOUR GUITAR     ", 0},
        {"before_bass_e", [] {
             auto k = lesson_keys();
             k.resize(kBeforeBassE);
             return join(k) + "\"M\"";
         }(), "sounds the same as the", 6},
        {"before_questions", [] {
             auto k = lesson_keys();
             k.resize(kQuestionsNext);
             return join(k) + "\"m\"";
         }(), "How about some questions?", 18},
    };
    for (const auto& c : cases) {
        Lesson l = run_lesson(c.keys);
        EXPECT_TRUE(l.result.ended) << c.name;
        EXPECT_EQ(l.mark, SectionMark::Visited) << c.name;
        const std::string screen = l.result.last().screen_text();
        EXPECT_NE(screen.find(c.last_text), std::string::npos) << c.name << "\n" << screen;
        if (c.notes) {
            EXPECT_EQ(l.notes.size(), c.notes) << c.name;
        }
    }
}

// The score page's prompts take the queue from its oldest key, and the
// last answer screen leaves its key there: M pressed at the score page
// after a space there shows the advice, and leaves at the next prompt; M
// pressed at the answer screen leaves the score page at once.
TEST(Section2, MenuAtTheScorePage) {
    const std::string lesson = join(lesson_keys()) + answers("23") + " \"1\" +4500";
    Lesson after_space = run_lesson(lesson + " Space \"m\" shot \"x\"");
    ASSERT_EQ(after_space.result.shots.size(), 2u);
    EXPECT_EQ(after_space.result.shots[0].text(9, 47, 25), "Perhaps you should re-do ");
    EXPECT_TRUE(after_space.result.ended);

    Lesson after_m = run_lesson(lesson + " \"M\" \"m\"");
    EXPECT_TRUE(after_m.result.ended);
    EXPECT_EQ(after_m.result.last().text(6, 47, 26), "you have scored 2 out of a");
    EXPECT_TRUE(blank_span(after_m.result.last(), 9, 47, 27, 14, 1));
}
