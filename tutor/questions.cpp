/*
 * Asks the tutor's nine questions from three constant tables. A public routine walks its table and
 * gives each row to an asking function, which draws the question, takes a key through answer_wait
 * and starts again if that key is no option. A right or wrong key leads to the feedback screen and
 * then to the answer screen. The counts go into the caller's tally, which is not reset here, so
 * its starting value decides what the totals mean.
 */
#include "tutor/questions.h"

#include <span>

#include "console/console.h"
#include "console/sound.h"
#include "tutor/charts.h"
#include "tutor/demonstrations.h"
#include "tutor/furniture.h"
#include "tutor/tutor.h"

namespace tutor {
namespace {

// The text is only pointed to, so it must outlive the line; string literals do.
struct TextLine {
    int row;
    int col;
    const char* text;
};

// The keys of a question: the right option and the wrong ones.
struct AnswerKeys {
    // Compared exactly, with no folding of case.
    char right;
    // A string used as a set of characters: "13" means that 1 and 3 are both wrong options.
    const char* wrong;
};

// Right and Wrong end a question and are counted. NoAnswer makes the asker show the question
// again, uncounted, and ListenAgain can arise only when answer_wait is called with chord_sound.
enum class Reply { Right, Wrong, ListenAgain, NoAnswer };

constexpr const char* kPromptOf3 = "Type in your answer-1,2 or 3";
constexpr const char* kListenAgain = "(Or press R to listen again)";

// The options in yellow on blue, then their first three characters again
// as " 1 ", " 2 ", " 3 " in blue on white, so that the numbers stand out.
void draw_options(std::span<const TextLine> options) {
    // Three entries, so a question can have at most three options.
    static const char* const numbers[] = {" 1 ", " 2 ", " 3 "};
    con::set_colours(14, 1);
    for (const TextLine& o : options) write_at(o.row, o.col, o.text);
    // This pass must come second, as it writes over the start of each option: "2/  Two" turns into
    // " 2  Two" with the number in the new colours.
    con::set_colours(1, 7);
    for (std::size_t i = 0; i < options.size(); ++i)
        write_at(options[i].row, options[i].col, numbers[i]);
    con::set_colours(14, 1);
}

// Polls for the answer, writing the prompt again before every poll.  An
// empty poll or a space (often one left queued by the previous answer
// screen's prompt) is no reply.
Reply answer_wait(const char* prompt, bool chord_sound, AnswerKeys keys) {
    con::set_colours(14, 1);
    for (;;) {
        write_at(21, 14, prompt);
        if (chord_sound) write_at(22, 14, kListenAgain);
        const con::KeyCode key = con::poll_key();
        // Without the test for a space, one left in the queue would fall through to NoAnswer and
        // be reported as a mistaken entry before the user had chosen.
        if (key.empty() || key.is(' ')) continue;
        // A key that is not a character can match no option, and the cast below needs a character
        // code.
        if (!key.is_char()) return Reply::NoAnswer;
        const char c = static_cast<char>(key.code);
        // With the keys {'2', "13"}, 2 gives Right, 1 and 3 give Wrong, and 4 falls through to
        // NoAnswer.
        if (c == keys.right) return Reply::Right;
        for (const char* w = keys.wrong; *w; ++w)
            if (c == *w) return Reply::Wrong;
        // In a question without sound, R is a mistaken entry like other stray keys.
        if (chord_sound && (c == 'r' || c == 'R')) return Reply::ListenAgain;
        return Reply::NoAnswer;
    }
}

// Treats everything but Right as wrong, so callers must deal with NoAnswer and ListenAgain before
// they come here.
void show_feedback(Reply reply, const std::string& greeting_name, ScoreTally& tally) {
    if (reply == Reply::Right) show_correct(greeting_name, tally);
    else show_wrong(greeting_name, tally);
}

// ---- tuning ---------------------------------------------------------------

struct TuningQuestion {
    TextLine question[2];
    // How many entries of question are filled. An unused entry has a null text and must not be
    // written.
    int question_lines;
    TextLine options[3];
    // The true-or-false question has 2; its third entry stays empty and is kept from draw_options
    // by the length of the span.
    int option_count;
    const char* prompt;
    AnswerKeys keys;
    const char* answer;
    const char* remark;   // under the answer, or none
};

// Options must stand in the order of their numbers, because draw_options numbers them by position.
// The right key and the answer text must name the same option, as '2' and "Two" do in the first
// row.
const TuningQuestion kTuningQuestions[] = {
    {{{5, 10, " How many octaves seperate the lower and the "},
      {6, 10, " higher E strings ?         "}},
     2,
     {{8, 10, "1/  Eight"}, {10, 10, "2/  Two"}, {12, 10, "3/  Six"}},
     3,
     kPromptOf3,
     {'2', "13"},
     "Two",
     nullptr},
    {{{5, 10, "     Name all six strings in order          "}},
     1,
     {{7, 14, "1/  E,D,G,B,A,E"}, {9, 14, "2/  D,E,A,G,B.E"}, {11, 14, "3/  E,A,D,G,B,E"}},
     3,
     "Type in your answer 1,2 or 3",
     {'3', "12"},
     "E,A,D,G,B,E",
     nullptr},
    {{{4, 10, " It doesn't matter how well tuned a Guitar is, a good guitarist"},
      {5, 10, " can compensate for an out of tune instrument !"}},
     2,
     {{7, 14, "1/  TRUE       "}, {9, 14, "2/  FALSE      "}},
     2,
     "Type in your answer 1 or 2",
     {'2', "1"},
     "FALSE",
     "(Remember to always make sure your guitar is perfectly in tune!)"},
};

// Repeats until an option key is pressed. The tally is untouched by mistaken entries, and the
// answer screen follows right and wrong replies alike.
void ask_tuning_question(const TuningQuestion& q, const std::string& greeting_name,
                         ScoreTally& tally) {
    for (;;) {
        con::set_colours(14, 1, 0);
        con::clear_screen();
        for (int i = 0; i < q.question_lines; ++i)
            write_at(q.question[i].row, q.question[i].col, q.question[i].text);
        // The count is an int, and braces refuse to narrow it to size_t without the cast.
        draw_options({q.options, static_cast<std::size_t>(q.option_count)});
        const Reply reply = answer_wait(q.prompt, false, q.keys);
        if (reply == Reply::NoAnswer) {
            incorrect_entry();
            continue;
        }
        show_feedback(reply, greeting_name, tally);
        break;
    }
    // The feedback screen leaves its own colours behind, so they are set again before the clear.
    con::set_colours(14, 1, 0);
    con::clear_screen();
    write_at(8, 14, "The correct answer is:-");
    write_at(10, 14, q.answer);
    if (q.remark) write_at(12, 10, q.remark);
    step_prompt();
}

// ---- chords ---------------------------------------------------------------

const TextLine kChordOptions[] = {{8, 10, "1/  G"}, {10, 10, "2/  C"}, {12, 10, "3/  D"}};

struct ChordShapeQuestion {
    // Takes the same row and column as draw_chord_grid, so that the shape lands on the grid.
    void (*draw_chord)(int, int);
    AnswerKeys keys;
    const char* answer;
};

// The keys follow the order of kChordOptions: 1 is G, 2 is C and 3 is D.
const ChordShapeQuestion kChordShapeQuestions[] = {
    {draw_d_major, {'3', "12"}, "The chord shown is D:- "},
    {draw_g_major, {'1', "23"}, "The chord shown is G:- "},
    {draw_c_major, {'2', "13"}, "The chord shown is C:- "},
};

void ask_chord_shape_question(const ChordShapeQuestion& q, const std::string& greeting_name,
                              ScoreTally& tally) {
    for (;;) {
        con::set_colours(14, 1);
        con::clear_screen();
        write_at(5, 10, " Name the chord shape shown?");
        draw_chord_grid(8, 40);
        q.draw_chord(8, 40);
        con::set_colours(14, 1);
        // Must come after draw_chord, which puts the name one row above the grid: row 7 for a grid
        // at row 8.
        write_at(7, 40, "           ");   // hides the chord's name
        draw_options(kChordOptions);
        const Reply reply = answer_wait(kPromptOf3, false, q.keys);
        if (reply == Reply::NoAnswer) {
            incorrect_entry();
            continue;
        }
        show_feedback(reply, greeting_name, tally);
        break;
    }
    con::set_colours(14, 1);
    con::clear_screen();
    write_at(5, 24, q.answer);
    draw_chord_grid(9, 30);
    // This time the name above the chart is left showing, as part of the answer.
    q.draw_chord(9, 30);
    step_prompt();
}

// The notes of the picking patterns, without their markers.
struct ChordSoundQuestion {
    // Played in order. The first string also sets the mode, tempo and note length that the other
    // five rely on.
    const char* music[6];
    AnswerKeys keys;
    const char* answer;
};

const ChordSoundQuestion kChordSoundQuestions[] = {
    {{"mfT60l15o0a", "o1a", "o2d", "o2f+", "o2d", "o1a"}, {'3', "12"},
     "The chord sound played was D "},
    {{"mfT60l15o0g", "o1g", "o1b", "o2g", " o1b ", "o1g"}, {'1', "23"},
     "The chord sound played was G "},
    {{"mfT60l15o1c", "o1g", "o2c", "o2e", " o2c ", "o1g"}, {'2', "13"},
     "The chord sound played was C "},
};

// The page that tells the user to listen comes once, before the loop, so neither R nor a mistaken
// entry brings it back.
void ask_chord_sound_question(const ChordSoundQuestion& q, const std::string& greeting_name,
                              ScoreTally& tally) {
    con::set_colours(14, 1);
    con::clear_screen();
    write_at(10, 10, "Listen very carefully to the sounds you hear next!");
    step_prompt();
    // True when the next pass needs an empty screen: at the start, to remove the listening page,
    // and after a mistaken entry.
    bool clear = true;
    for (;;) {
        // After R the chord plays again over the question still showing.
        if (clear) {
            con::set_colours(14, 1);
            con::clear_screen();
        }
        // Comes before the question is written, so on the first pass the chord starts on an empty
        // screen. A mistaken entry also makes it play again.
        for (const char* music : q.music) con::play_music(music);
        write_at(5, 10, " Name the chord sound just played?");
        draw_options(kChordOptions);
        const Reply reply = answer_wait(kPromptOf3, true, q.keys);
        if (reply == Reply::ListenAgain) {
            clear = false;
            continue;
        }
        if (reply == Reply::NoAnswer) {
            incorrect_entry();
            clear = true;
            continue;
        }
        show_feedback(reply, greeting_name, tally);
        break;
    }
    con::set_colours(14, 1);
    con::clear_screen();
    write_at(10, 24, q.answer);
    step_prompt();
}

// " Correct NAME! " or " Wrong NAME! " in white on red.
void write_feedback_message(int row, int col, const char* word, const std::string& greeting_name) {
    con::set_colours(7, 4);
    // The blank that ends the word parts it from the name, which write_text puts right after it.
    write_at(row, col, word, false);
    con::write_text(greeting_name, false);
    con::write_text("! ");
}

}  // namespace

void ask_tuning_questions(const std::string& greeting_name, ScoreTally& tally) {
    for (const TuningQuestion& q : kTuningQuestions) ask_tuning_question(q, greeting_name, tally);
}

void ask_chord_shape_questions(const std::string& greeting_name, ScoreTally& tally) {
    for (const ChordShapeQuestion& q : kChordShapeQuestions)
        ask_chord_shape_question(q, greeting_name, tally);
}

void ask_chord_sound_questions(const std::string& greeting_name, ScoreTally& tally) {
    for (const ChordSoundQuestion& q : kChordSoundQuestions)
        ask_chord_sound_question(q, greeting_name, tally);
}

void show_correct(const std::string& greeting_name, ScoreTally& tally) {
    con::set_colours(7, 0, 0);
    con::clear_screen();
    sweep_up(250, 2000, 200);
    // A right answer raises both counts and a wrong one only asked, so right, wrong, right adds 2
    // to correct and 3 to asked.
    ++tally.correct;
    ++tally.asked;
    // The figure climbs to the top, its face level with the message.
    move_figure(16, 2, 4, FigureGround::Black);
    write_feedback_message(2, 7, " Correct ", greeting_name);
    sweep_up(250, 2000, 50);
    con::wait_key_or_timeout(1);
}

void show_wrong(const std::string& greeting_name, ScoreTally& tally) {
    con::set_colours(7, 0, 0);
    con::clear_screen();
    sweep_down(400, 75, 1000);
    ++tally.asked;
    // The reverse of show_correct: rows 2 and 16 change places, and the message goes on row 16,
    // where the figure ends.
    move_figure(2, 16, 44, FigureGround::Black);
    write_feedback_message(16, 47, " Wrong ", greeting_name);
    sweep_down(400, 75, 100);
    con::wait_key_or_timeout(1);
}

}  // namespace tutor
