// The question sets, the answer wait and the Correct and Wrong screens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "console/platform/console_state.h"
#include "console/platform/platform.h"
#include "console/sound/host.h"
#include "tests/support/tutor_test_support.h"
#include "tutor/charts.h"
#include "tutor/questions.h"

using namespace tutor;
using tutor_test::blank_span;
using tutor_test::colours;
using tutor_test::kTick;
using tutor_test::run;

namespace {

// An answer key, then time for its feedback screen to run out (a Wrong
// screen lasts about 3.5 s), then the key that ends the answer screen.
std::string answer(const char* key) { return std::string("\"") + key + "\" +4500 Space "; }

struct SetRun {
    ScoreTally tally;
    con::VirtualResult result;
};

SetRun ask(void (*set)(const std::string&, ScoreTally&), const std::string& keys) {
    SetRun out;
    out.result = run([&] { set("Bob", out.tally); }, keys, 3000);
    return out;
}

bool screen_shows(const con::Snapshot& s, const std::string& text) {
    return s.screen_text().find(text) != std::string::npos;
}

}  // namespace

// The first tuning question as drawn: the question, the options with their
// numbers in blue on white, the prompt line in yellow on blue.
TEST(TuningQuestions, FirstQuestionScreen) {
    auto r = ask(ask_tuning_questions, "shot").result;
    const con::Snapshot& s = r.shots[0];
    EXPECT_EQ(s.text(5, 10, 45), " How many octaves seperate the lower and the ");
    EXPECT_EQ(s.text(6, 10, 28), " higher E strings ?         ");
    EXPECT_EQ(s.text(8, 10, 9), " 1  Eight");
    EXPECT_EQ(s.text(10, 10, 7), " 2  Two");
    EXPECT_EQ(s.text(12, 10, 7), " 3  Six");
    EXPECT_EQ(colours(s, 10, 10), "1/7");
    EXPECT_EQ(colours(s, 10, 12), "1/7");
    EXPECT_EQ(colours(s, 10, 13), "14/1");
    EXPECT_EQ(s.text(21, 14, 28), "Type in your answer-1,2 or 3");
    EXPECT_EQ(colours(s, 21, 14), "14/1");
    EXPECT_TRUE(blank_span(s, 22, 1, 80, 14, 1));
    EXPECT_EQ(s.border, 0);
}

// Three answers: right, wrong, right.  Each brings its feedback screen and
// then the answer screen with the right answer.
TEST(TuningQuestions, AnswersCountAndAnswerScreensShowTheRightOption) {
    const std::string keys = "\"2\" +4500 shot Space \"1\" +4500 shot Space \"2\" +4500 shot Space";
    SetRun run = ask(ask_tuning_questions, keys);
    const auto& shots = run.result.shots;
    ASSERT_EQ(shots.size(), 4u);
    for (const auto& s : {shots[0], shots[1], shots[2]})
        EXPECT_EQ(s.text(8, 14, 23), "The correct answer is:-");
    EXPECT_EQ(shots[0].text(10, 14, 4), "Two ");
    EXPECT_EQ(shots[1].text(10, 14, 12), "E,A,D,G,B,E ");
    EXPECT_EQ(shots[2].text(10, 14, 6), "FALSE ");
    EXPECT_EQ(shots[2].text(12, 10, 64),
              "(Remember to always make sure your guitar is perfectly in tune!)");
    EXPECT_TRUE(blank_span(shots[0], 12, 1, 80, 14, 1));
    EXPECT_EQ(shots[0].text(22, 6, 31), " │ Press spacebar to continue│ ");
    EXPECT_TRUE(run.result.ended);
    EXPECT_EQ(run.tally.correct, 2);
    EXPECT_EQ(run.tally.asked, 3);
}

TEST(TuningQuestions, SecondAndThirdQuestionScreens) {
    auto r = ask(ask_tuning_questions, answer("3") + "shot " + answer("3") + "shot").result;
    const con::Snapshot& second = r.shots[0];
    EXPECT_EQ(second.text(5, 10, 44), "     Name all six strings in order          ");
    EXPECT_EQ(second.text(7, 14, 15), " 1  E,D,G,B,A,E");
    EXPECT_EQ(second.text(9, 14, 15), " 2  D,E,A,G,B.E");
    EXPECT_EQ(second.text(11, 14, 15), " 3  E,A,D,G,B,E");
    EXPECT_EQ(colours(second, 11, 14), "1/7");
    EXPECT_EQ(second.text(21, 14, 28), "Type in your answer 1,2 or 3");
    const con::Snapshot& third = r.shots[1];
    EXPECT_EQ(third.text(4, 10, 63),
              " It doesn't matter how well tuned a Guitar is, a good guitarist");
    EXPECT_EQ(third.text(5, 10, 47), " can compensate for an out of tune instrument !");
    EXPECT_EQ(third.text(7, 14, 15), " 1  TRUE       ");
    EXPECT_EQ(third.text(9, 14, 15), " 2  FALSE      ");
    EXPECT_EQ(colours(third, 9, 16), "1/7");
    EXPECT_EQ(third.text(11, 14, 3), "   ");
    EXPECT_EQ(third.text(21, 14, 26), "Type in your answer 1 or 2");
}

// Keys that answer nothing: "3" of a two-option question, R outside the
// chord sounds, any other character, an extended key.  Each brings the red
// "Incorrect entry" screen, counts nothing, and the question comes back on
// a cleared screen.  A space is no reply at all.
TEST(TuningQuestions, KeysThatAnswerNothing) {
    const struct {
        const char* name;
        std::string keys;   // typed at the third question
    } cases[] = {
        {"three_of_two", "\"3\""}, {"r", "\"r\""}, {"R", "\"R\""}, {"x", "\"x\""}, {"F1", "F1"},
        {"Up", "Up"},
    };
    for (const auto& c : cases) {
        const std::string keys = answer("2") + answer("3") + c.keys + " shot \"q\" shot Space shot " + answer("1");
        SetRun run = ask(ask_tuning_questions, keys);
        const auto& shots = run.result.shots;
        ASSERT_GE(shots.size(), 3u) << c.name;
        EXPECT_EQ(shots[0].text(10, 10, 44), "Incorrect entry...Press Spacebar to continue") << c.name;
        EXPECT_EQ(colours(shots[0], 1, 1), "14/4") << c.name;
        // Back at the third question, drawn afresh: the red is gone.
        EXPECT_EQ(shots[1].text(7, 14, 15), " 1  TRUE       ") << c.name;
        EXPECT_TRUE(blank_span(shots[1], 10, 1, 80, 14, 1)) << c.name;
        // A space at the question leaves it waiting.
        EXPECT_EQ(shots[2].text(9, 14, 15), " 2  FALSE      ") << c.name;
        EXPECT_TRUE(run.result.ended) << c.name;
        EXPECT_EQ(run.tally.correct, 2) << c.name;
        EXPECT_EQ(run.tally.asked, 3) << c.name;
    }
}

// The alarm of "Incorrect entry" sounds until the key.
TEST(TuningQuestions, IncorrectEntrySoundsTheAlarm) {
    auto r = ask(ask_tuning_questions, "\"9\" +1000 shot \"q\"").result;
    std::size_t alarm = 0;
    for (const auto& t : r.tones)
        if (t.at <= r.shots[0].at && (t.hz == 987 || t.hz == 329)) ++alarm;
    EXPECT_GE(alarm, 3u);
}

TEST(ChordShapeQuestions, ChartWithItsNameHiddenThenTheAnswerWithIt) {
    auto r = ask(ask_chord_shape_questions, "shot \"3\" +4500 shot").result;
    const con::Snapshot& q = r.shots[0];
    EXPECT_EQ(q.text(5, 10, 28), " Name the chord shape shown?");
    EXPECT_EQ(q.text(8, 40, 11), "╒═╤═╤═╤═╤═╕");
    EXPECT_EQ(q.text(7, 40, 11), std::string(11, ' '));   // the name hidden
    EXPECT_EQ(colours(q, 7, 41), "14/1");
    EXPECT_EQ(q.text(11, 49, 3), " 2 ");                   // D's marks stay
    EXPECT_EQ(colours(q, 11, 50), "6/7");
    EXPECT_EQ(colours(q, 9, 40), "14/1");                  // chart in yellow on blue
    EXPECT_EQ(q.text(8, 10, 5), " 1  G");
    EXPECT_EQ(q.text(10, 10, 5), " 2  C");
    EXPECT_EQ(q.text(12, 10, 5), " 3  D");
    EXPECT_EQ(colours(q, 12, 11), "1/7");
    EXPECT_EQ(q.text(21, 14, 28), "Type in your answer-1,2 or 3");

    const con::Snapshot& a = r.shots[1];
    EXPECT_EQ(a.text(5, 24, 23), "The chord shown is D:- ");
    EXPECT_EQ(a.text(8, 31, 9), " D major ");
    EXPECT_EQ(a.text(9, 30, 11), "╒═╤═╤═╤═╤═╕");
    EXPECT_EQ(a.text(22, 6, 31), " │ Press spacebar to continue│ ");
}

// The three shapes are D, G and C; R is no answer to a shape.
TEST(ChordShapeQuestions, RightKeysAndRIsIncorrect) {
    const std::string keys = answer("3") + "\"r\" shot \"q\" " + answer("1") + answer("2");
    SetRun run = ask(ask_chord_shape_questions, keys);
    EXPECT_EQ(run.result.shots[0].text(10, 10, 15), "Incorrect entry");
    EXPECT_TRUE(run.result.ended);
    EXPECT_EQ(run.tally.correct, 3);
    EXPECT_EQ(run.tally.asked, 3);
}

namespace {

// The tones of a run as (start, hz, length), silences left out.
struct Note {
    con::Time at;
    unsigned hz;
    con::Time length;
};

std::vector<Note> notes_of(const con::VirtualResult& r, con::Time from = 0) {
    std::vector<Note> out;
    for (std::size_t i = 0; i < r.tones.size(); ++i) {
        if (r.tones[i].hz == 0 || r.tones[i].at < from) continue;
        const con::Time end = i + 1 < r.tones.size() ? r.tones[i + 1].at : r.end_time;
        out.push_back({r.tones[i].at, r.tones[i].hz, end - r.tones[i].at});
    }
    return out;
}

}  // namespace

namespace {

// Row 5 from column 10, where a chord-sound question writes its question.
std::string question_row() {
    std::string row;
    for (int col = 10; col < 44; ++col) row += static_cast<char>(con::screen().at(5, col).ch);
    return row;
}

constexpr const char* kSoundQuestion = " Name the chord sound just played?";

// Every tone change of a chord-sound run, with the question row as it
// stood at that moment.
struct SoundRun {
    std::vector<con::sound_host::ToneChange> changes;
    std::vector<std::string> rows;
    ScoreTally tally;
    con::VirtualResult result;
};

SoundRun ask_sounds(const std::string& keys) {
    SoundRun out;
    out.result = run(
        [&] {
            con::sound_host::set_tone_listener([&](unsigned hz, unsigned divisor) {
                out.changes.push_back({con::platform().now(), hz, divisor});
                out.rows.push_back(question_row());
            });
            ask_chord_sound_questions("Bob", out.tally);
        },
        keys, 1000);
    return out;
}

}  // namespace

// The "Listen" page first; its key is a space, which stays queued and
// answers nothing.  Then the D pattern's six notes on a blank screen, to
// the tick, and the question written while the last note sounds.
TEST(ChordSoundQuestions, ChordToTheTickThenTheQuestion) {
    SoundRun run = ask_sounds("shot Space +3000 shot");
    const auto& shots = run.result.shots;
    ASSERT_EQ(shots.size(), 3u);
    const con::Snapshot& listen = shots[0];
    EXPECT_EQ(listen.text(10, 10, 50), "Listen very carefully to the sounds you hear next!");
    EXPECT_EQ(colours(listen, 10, 10), "14/1");
    EXPECT_EQ(listen.text(22, 6, 31), " │ Press spacebar to continue│ ");

    const unsigned hz[] = {110, 220, 294, 370, 294, 220};
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < run.changes.size(); ++i)
        if (run.changes[i].hz != 0) starts.push_back(i);
    ASSERT_EQ(starts.size(), 6u);
    for (std::size_t n = 0; n < 6; ++n) {
        const auto& c = run.changes[starts[n]];
        EXPECT_EQ(c.hz, hz[n]) << n;
        EXPECT_EQ(c.at - run.changes[starts[0]].at, static_cast<con::Time>(n) * 157 * kTick) << n;
        EXPECT_EQ(run.changes[starts[n] + 1].at - c.at, 138 * kTick) << n;
        if (n < 5) {
            EXPECT_EQ(run.rows[starts[n]], std::string(34, ' ')) << n;
        }
    }
    // By the end of the last tone the question is up.
    EXPECT_EQ(run.rows[starts[5] + 1], kSoundQuestion);
    const con::Snapshot& q = shots[1];
    EXPECT_EQ(q.text(21, 14, 28), "Type in your answer-1,2 or 3");
    EXPECT_EQ(q.text(22, 14, 28), "(Or press R to listen again)");
    EXPECT_EQ(q.text(12, 10, 5), " 3  D");
    EXPECT_EQ(colours(q, 8, 10), "1/7");
    EXPECT_EQ(run.tally.asked, 0);
}

// R plays the chord again over the question, without clearing it; an
// extended key brings "Incorrect entry", then the chord again on a cleared
// screen and without the "Listen" page.
TEST(ChordSoundQuestions, RReplaysAndIncorrectEntryReplaysFromAClearedScreen) {
    SoundRun run = ask_sounds("Space +2000 \"R\" +2000 F2 +500 \"q\" shot " + answer("3"));
    const auto& shots = run.result.shots;
    ASSERT_GE(shots.size(), 1u);
    EXPECT_EQ(shots[0].text(5, 10, 34), kSoundQuestion);
    EXPECT_FALSE(screen_shows(shots[0], "Listen very carefully"));

    // The thumb note of D begins each playing; the first and the third
    // begin on a cleared screen, the replay on R over the question.
    std::vector<std::string> at_thumb;
    for (std::size_t i = 0; i < run.changes.size(); ++i)
        if (run.changes[i].hz == 110) at_thumb.push_back(run.rows[i]);
    ASSERT_EQ(at_thumb.size(), 3u);
    EXPECT_EQ(at_thumb[0], std::string(34, ' '));
    EXPECT_EQ(at_thumb[1], kSoundQuestion);
    EXPECT_EQ(at_thumb[2], std::string(34, ' '));
    EXPECT_EQ(run.tally.correct, 1);
    EXPECT_EQ(run.tally.asked, 1);
}

TEST(ChordSoundQuestions, TheThreeChordsAndTheirAnswers) {
    const std::string keys = "Space " + answer("3") + "Space +2000 shot " + answer("2") +
                             "Space " + answer("2");
    SetRun run = ask(ask_chord_sound_questions, keys);
    EXPECT_TRUE(run.result.ended);
    EXPECT_EQ(run.tally.correct, 2);
    EXPECT_EQ(run.tally.asked, 3);
    // The second chord is G: its thumb note is G of octave 0.
    const auto notes = notes_of(run.result);
    ASSERT_EQ(notes.size() > 12, true);
    bool g_thumb = false, c_thumb = false;
    for (const Note& n : notes) {
        g_thumb = g_thumb || n.hz == 98;
        c_thumb = c_thumb || n.hz == 131;
    }
    EXPECT_TRUE(g_thumb);
    EXPECT_TRUE(c_thumb);
}

TEST(ChordSoundQuestions, AnswerScreenNamesTheChord) {
    auto r = ask(ask_chord_sound_questions, "Space \"1\" +4500 shot").result;
    EXPECT_EQ(r.shots[0].text(10, 24, 29), "The chord sound played was D ");
    EXPECT_EQ(r.shots[0].text(22, 6, 31), " │ Press spacebar to continue│ ");
}

// A key pressed during a feedback screen ends its wait and stays queued:
// it answers the next question as soon as that question polls.
TEST(Feedback, KeyPressedDuringItAnswersTheNextQuestion) {
    // "3" typed at +2000, within the Correct screen's closing second.
    const std::string keys = "\"2\" +2000 \"3\" Space +4500 Space " + answer("2");
    SetRun run = ask(ask_tuning_questions, keys);
    EXPECT_TRUE(run.result.ended);
    EXPECT_EQ(run.tally.correct, 3);
    EXPECT_EQ(run.tally.asked, 3);
}

namespace {

// A feedback screen watched at every tone change: when it began, its
// frequency, and a few cells as they stood at that moment.
struct Watched {
    con::Time at;
    unsigned hz;
    std::string message;   // the row and columns of the message
    bool figure_drawn;
};

struct FeedbackRun {
    std::vector<Watched> changes;
    con::Time returned_at = 0;
    con::Snapshot screen;
    ScoreTally tally;
};

FeedbackRun watch(void (*screen_fn)(const std::string&, ScoreTally&), int msg_row, int msg_col,
                  int face_row, int face_col) {
    FeedbackRun out;
    out.tally = {4, 5};
    auto r = run(
        [&] {
            con::sound_host::set_tone_listener([&](unsigned hz, unsigned) {
                std::string text;
                for (int col = msg_col; col < msg_col + 12; ++col)
                    text += static_cast<char>(con::screen().at(msg_row, col).ch);
                out.changes.push_back({con::platform().now(), hz, text,
                                       con::screen().at(face_row, face_col).ch == 2});
            });
            screen_fn("Bob", out.tally);
            out.returned_at = con::platform().now();
        },
        "", 10000);
    out.screen = r.last();
    return out;
}

}  // namespace

// The rising sweep on a black screen, the figure climbing to row 2, the
// message beside its face, the fast sweep, then a second's wait.
TEST(Feedback, CorrectScreen) {
    FeedbackRun f = watch(show_correct, 2, 7, 2, 4);
    std::vector<Watched> tones;
    for (const Watched& w : f.changes)
        if (w.hz) tones.push_back(w);
    ASSERT_EQ(tones.size(), 142u);
    EXPECT_EQ(tones[0].hz, 250u);
    EXPECT_EQ(tones[70].hz, 2000u);
    EXPECT_EQ(tones[71].hz, 250u);
    for (std::size_t i = 0; i < 71; ++i) EXPECT_FALSE(tones[i].figure_drawn) << i;
    // The second sweep begins after the figure's climb and the message.
    EXPECT_TRUE(tones[71].figure_drawn);
    EXPECT_EQ(tones[71].message, " Correct Bob");
    // (The sweep returns a few short tones before its end.)
    EXPECT_GE(tones[71].at - tones[70].at, con::ms_to_units(13 * kFigureFrameMs));

    const con::Snapshot& s = f.screen;
    EXPECT_EQ(s.text(2, 7, 14), " Correct Bob! ");
    EXPECT_EQ(colours(s, 2, 7), "7/4");
    EXPECT_EQ(colours(s, 2, 4), "12/1");
    EXPECT_EQ(s.text(5, 3, 3), "▐│▌");
    for (int row = 9; row <= 22; ++row) EXPECT_EQ(s.text(row, 2, 5), "     ") << row;   // no trail
    EXPECT_EQ(s.border, 0);
    // The wait of one second follows the sweep.
    EXPECT_GE(f.returned_at - tones.back().at, con::ms_to_units(990));
    EXPECT_EQ(f.tally.correct, 5);
    EXPECT_EQ(f.tally.asked, 6);
}

// The falling sweep, the figure dropping to row 16, the message beside its
// face at row 16, the short falling sweep.
TEST(Feedback, WrongScreen) {
    FeedbackRun f = watch(show_wrong, 16, 47, 16, 44);
    std::vector<Watched> tones;
    for (const Watched& w : f.changes)
        if (w.hz) tones.push_back(w);
    ASSERT_EQ(tones.size(), 14u);
    const unsigned hz[] = {400, 350, 300, 250, 200, 150, 100};
    for (std::size_t i = 0; i < 14; ++i) EXPECT_EQ(tones[i].hz, hz[i % 7]) << i;
    for (std::size_t i = 0; i < 7; ++i) EXPECT_FALSE(tones[i].figure_drawn) << i;
    EXPECT_TRUE(tones[7].figure_drawn);
    EXPECT_EQ(tones[7].message, " Wrong Bob! ");
    // The figure falls while the last tone, 10 clock ticks of 100 Hz,
    // sounds; the short sweep follows that tone without a gap.
    EXPECT_EQ(tones[7].at - tones[6].at, 330 * kTick);

    const con::Snapshot& s = f.screen;
    EXPECT_EQ(s.text(16, 47, 12), " Wrong Bob! ");
    EXPECT_EQ(colours(s, 16, 47), "7/4");
    EXPECT_EQ(colours(s, 16, 44), "12/1");
    for (int row = 1; row <= 14; ++row) EXPECT_EQ(s.text(row, 42, 5), "     ") << row;   // no trail
    EXPECT_EQ(f.tally.correct, 4);
    EXPECT_EQ(f.tally.asked, 6);
}
