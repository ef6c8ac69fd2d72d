#include <initializer_list>

#include "console/console.h"
#include "console/sound.h"
#include "tutor/furniture.h"
#include "tutor/questions.h"
#include "tutor/score.h"
#include "tutor/sections.h"

namespace tutor {
namespace {

// An open string, left to right on the picture: the note in the run over
// the whole guitar (the first string sets the mode, tempo 60 and eighth
// notes for the rest), the note alone to tune by (a quarter note), and its
// letter on row 7 over the string.
struct OpenString {
    const char* run_music;
    const char* tuning_music;
    const char* letter;
    int col;
};

const OpenString kStrings[] = {
    {"mfT60l8o0e", "mfT60l4o0e", "E", 15},   // 6, the bass E
    {"a", "mfT60l4o0a", "A", 17},            // 5
    {"o1d", "mfT60l4o1d", "D", 19},          // 4
    {"g", "mfT60l4o1g", "G", 21},            // 3
    {"b", "mfT60l4o1b", "B", 23},            // 2
    {"o2e", "mfT60l4o2e", "E", 25},          // 1, the high E
};

constexpr int kLetterRow = 7;

// All six open strings in turn, each letter written as its note begins;
// R plays them again over a fresh picture.
void play_whole_guitar() {
    do {
        con::set_colours(0, 3);
        draw_guitar_strings();
        for (const OpenString& s : kStrings) {
            con::play_music(s.run_music);
            write_at(kLetterRow, s.col, s.letter);
        }
    } while (step_prompt_or_repeat() == StepChoice::Repeat);
}

// One string's note, as often as the user asks for it with R.  The bass
// strings get a reminder to keep listening.
void tune_string(const OpenString& s, bool with_reminder) {
    do {
        draw_guitar_strings();   // wipes the letters written before
        con::play_music(s.tuning_music);
        write_at(kLetterRow, s.col, s.letter);
        if (with_reminder)
            yellow_lines(10, {"Keep pressing R to hear", "the note again until your",
                              "guitar sounds the same as", "the computer."});
    } while (step_prompt_or_repeat() == StepChoice::Repeat);
}

bool introduce_strings() {
    con::set_colours(14, 3);
    con::clear_screen();
    draw_text_panel();
    panel_lines(4, {"       SECTION 2          ", "   TUNING YOUR GUITAR     "});
    if (!next_page()) return false;
    yellow_lines(7, {"Tuning your guitar properly", "is of the greatest",
                     "importance. However good", "the player may be, a",
                     "guitar that is out of tune", "can never sound right.",
                     "Always tune it before you", "begin to play."});
    if (!next_page()) return false;
    yellow_lines(16, {"Let us now look at the    ", "tuning process:-"});
    if (!next_page()) return false;
    draw_text_panel();
    panel_lines(7, {"There are six strings on   ", "your guitar, let's have a  ",
                    "closer look at them. "});
    if (!next_page()) return false;
    draw_guitar_strings();
    if (!next_page()) return false;
    yellow_lines(11, {"Looking from left to right", "the strings get thinner.",
                      "The thick strings on the", "left are the lower ones:",
                      "they give the deep, bass", "sounds of the guitar.",
                      "The thinner strings on the", "right give the higher",
                      "notes."});
    return next_page();
}

bool name_the_notes() {
    draw_text_panel();
    panel_lines(6, {"Each string must be tuned  ", "to produce the correct ", "note. "});
    if (!next_page()) return false;
    yellow_lines(10, {"The notes they produce are ", "as follows:- "});
    if (!next_page()) return false;
    play_whole_guitar();
    draw_text_panel();
    panel_lines(7, {"The note E occurs twice:", "the bass E string sounds",
                    "two octaves lower than the", "higher E string."});
    if (!next_page()) return false;
    yellow_lines(12, {"We will begin by tuning   ", "the bass E string. "});
    return next_page();
}

bool tune_each_string(const std::string& greeting_name) {
    draw_text_panel();
    panel_lines(5, {"Turn the tuning peg of the", "bass E string until it",
                    "sounds the same as the", "note you will hear next."});
    if (!next_page()) return false;
    tune_string(kStrings[0], true);
    draw_text_panel();
    panel_lines(5, {"Now turn the tuning peg of", "the A string in the same",
                    "way, until it sounds like", "the note you hear next."});
    if (!next_page()) return false;
    tune_string(kStrings[1], true);
    draw_text_panel();
    write_at(4, 47, "OK ", false);
    con::write_text(greeting_name, false);
    con::write_text(".");
    panel_lines(5, {"Now tune the D string in", "the same way: turn its peg",
                    "until it matches the note", "you hear next."});
    if (!next_page()) return false;
    tune_string(kStrings[2], true);
    draw_text_panel();
    panel_lines(5, {"Great.", "Now same again for the G", "string:-"});
    if (!next_page()) return false;
    tune_string(kStrings[3], false);
    draw_text_panel();
    panel_lines(5, {"Nearly there now.", "Same again for the B", "string:-"});
    if (!next_page()) return false;
    tune_string(kStrings[4], false);
    draw_text_panel();
    panel_lines(5, {"Finally, the higher E   ", "string:-"});
    if (!next_page()) return false;
    tune_string(kStrings[5], false);
    return true;
}

bool check_the_tuning(const std::string& greeting_name) {
    draw_text_panel();
    panel_lines(6, {"Now that you have tuned   ", "each string, pluck each one", "in turn."});
    if (!next_page()) return false;
    yellow_lines(10, {"This should sound the same", "as :-"});
    if (!next_page()) return false;
    play_whole_guitar();
    draw_text_panel();
    write_at(5, 47, "Well ", false);
    con::write_text(greeting_name);
    panel_lines(7, {"Your guitar should now be", "perfectly in tune", "How about some questions?"});
    return next_page();
}

}  // namespace

// Tuning the guitar: the six strings named and sounded, each string tuned
// by ear against the computer's note, then the three tuning questions.
void run_section2(SectionMark& mark, const std::string& greeting_name) {
    mark = SectionMark::Visited;
    if (!introduce_strings() || !name_the_notes() || !tune_each_string(greeting_name) ||
        !check_the_tuning(greeting_name))
        return;
    ScoreTally tally;
    ask_tuning_questions(greeting_name, tally);
    show_section_score(greeting_name, tally);
}

}  // namespace tutor
