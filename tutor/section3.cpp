/*
 * Teaches the chords G, C and D by chart and by sound, lets the user play them at will, then asks
 * three questions and shows the score. run_section3 calls the parts in order and stops at the
 * first that returns false. The order is more than the lesson's plan: chord_g draws on the grid
 * that frets leaves behind, chord_c clears the screen in the colours of the last prompt, and the D
 * sounding keeps the music settings of the C sounding.
 */
#include <initializer_list>
#include <string>

#include "console/console.h"
#include "console/sound.h"
#include "tutor/charts.h"
#include "tutor/demonstrations.h"
#include "tutor/furniture.h"
#include "tutor/questions.h"
#include "tutor/score.h"
#include "tutor/sections.h"

namespace tutor {
namespace {

constexpr int kPanelCol = 47;
constexpr int kMarkerRow = 10;   // under the lesson chart at row 3, column 15

// One string of a sounding: its music and the column of its star.
struct SoundedString {
    // Settings such as octave and note length carry over from one string of music to the next.
    const char* music;
    // Two columns apart, from 15 for string 6 to 25 for string 1: string n stands at 27 - 2n, so
    // string 4 is at 19.
    int col;
};

// A chord string by string over the lesson chart, a star under each string
// as its note begins; R sounds it again from a cleared row.
void sound_chord(std::initializer_list<SoundedString> strings) {
    do {
        con::set_colours(0, 3);
        // Covers columns 15 to 29, past the last star at 25, so no star of an earlier run stands
        // before its note is played again.
        write_at(kMarkerRow, 15, std::string(15, ' '));
        for (const SoundedString& s : strings) {
            con::play_music(s.music);
            write_at(kMarkerRow, s.col, "*");
        }
    } while (step_prompt_or_repeat() == StepChoice::Repeat);
}

// All six strings sound, so the stars start at column 15. The first entry sets the mode, tempo 60
// and eighth notes for the rest.
void sound_g() {
    sound_chord({{"mfT60l8o0g", 15}, {"o0b", 17}, {"o1d", 19}, {"o1g", 21}, {"o1b", 23}, {"o2g", 25}});
}
// Starts on string 5 at column 17. A note without an octave keeps the last one named: the first
// "e" and the "g" are in octave 1, the last "e" in octave 2.
void sound_c() {
    sound_chord({{"mfT60l8o1c", 17}, {"e", 19}, {"g", 21}, {"o2c", 23}, {"e", 25}});
}
// Names no mode, tempo or length: it plays as the C sounding, always heard
// before it, left them.
void sound_d() {
    // The "a" on string 3 takes octave 1 from "o1d", and "f+", F sharp, takes octave 2 from "o2d".
    sound_chord({{"o0a", 17}, {"o1d", 19}, {"a", 21}, {"o2d", 23}, {"f+", 25}});
}

// The flashing star under string 6, which C and D leave silent.
void flash_silent_string() {
    // 28 is colour 12 plus 16, and the added 16 makes the text blink.
    con::set_colours(28, 3);
    write_at(kMarkerRow, 15, "*");
}

bool introduction() {
    con::set_colours(14, 3);
    con::clear_screen();
    draw_text_panel();
    write_at(4, kPanelCol, "       SECTION 3          ");
    write_at(5, kPanelCol, "   THREE SIMPLE CHORDS    ");
    if (!next_page()) return false;
    yellow_lines(7, {"This section starts you on", "the road to playing chords.",
                     "When a chord is strummed,", "its strings sound together",
                     "and give the sounds that", "make a backing to a song",
                     "or a tune.", "Before you try any chord", "shape, make sure that your",
                     "guitar is perfectly in", "tune.", "(Refer to section 2)."});
    if (!next_page()) return false;
    draw_text_panel();
    panel_lines(4, {"The three chords you will", "learn are G major, D major",
                    "and C major. From now on", "we will call them simply", "G, D and C."});
    if (!next_page()) return false;
    yellow_lines(10, {"Once you have mastered", "them, you will be able to",
                      "play a wide variety of", "songs and tunes."});
    return next_page();
}

// The long fretboard with its blinking arrows, cut down to the three frets
// of the chord chart.
bool frets() {
    draw_text_panel();
    panel_lines(4, {"The neck of the guitar has", "a number of metal strips",
                    "across it, called frets.", "Look at the picture:-"});
    con::set_colours(0, 3);
    // Put at row 3, column 15, where the chord chart will later take its place.
    draw_fretboard(3, 15);
    con::set_colours(0, 3);
    write_at(7, 7, "FRETS");
    // Colour 8 plus 16 to make the arrows blink.
    con::set_colours(24, 3);
    for (int row : {5, 7, 9}) write_at(row, 13, "->");
    if (!next_page()) return false;

    con::set_colours(0, 3);
    // Eight blanks from column 7 reach column 14, which takes away both the word FRETS in columns
    // 7 to 11 and the arrows in columns 13 and 14.
    for (int row : {5, 7, 9}) write_at(row, 7, std::string(8, ' '));
    yellow_lines(9, {"Only the top three frets", "are needed in this",
                     "tutorial.", "Now let us take a closer", "look at them."});
    if (!next_page()) return false;

    // In the colours the prompt left: yellow on cyan.
    for (int row = 9; row <= 20; ++row) write_at(row, 15, std::string(16, ' '));
    con::set_colours(0, 3);
    // Drawn where the fretboard began, after its rows from 9 down were blanked, so the top frets
    // seem to stay and become the chart. It is left on screen for chord_g.
    draw_chord_grid(3, 15);
    draw_text_panel();
    panel_lines(4, {"The diagram on the left", "shows the top three frets",
                    "and all six strings of", "the guitar."});
    if (!next_page()) return false;
    yellow_lines(10, {"This diagram will be used", "to show all three chords",
                      "from now on.", "Let us begin with the chord", "G:-"});
    return next_page();
}

// Draws only the shape, on the grid already at row 3, column 15, so frets must have run just
// before.
bool chord_g() {
    draw_g_major(3, 15);
    draw_text_panel();
    panel_lines(4, {"Hold the strings down with", "the 1st finger (1), 2nd",
                    "finger (2) and 3rd finger", "(3) as shown."});
    if (!next_page()) return false;
    yellow_lines(10, {"Plucking each string in ", "turn should sound like:- "});
    if (!next_page()) return false;
    sound_g();
    // The prompt inside sound_g only repeats or goes on, so nothing is left here that could end
    // the section.
    return true;
}

bool chord_c() {
    // In the colours the prompt left: the whole screen cyan.
    write_at(kMarkerRow, 15, std::string(15, ' '));
    write_at(kMarkerRow, 15, std::string(15, ' '));
    con::clear_screen();
    draw_text_panel();
    panel_lines(4, {"Now let's look at the     ", "chord C.              "});
    if (!next_page()) return false;
    yellow_lines(10, {"The diagram on the left", "shows the chord C.",
                      "As before, hold the shape", "down with the 1st, 2nd",
                      "and 3rd fingers as", "shown."});
    con::set_colours(0, 3);
    // The clear removed the old grid. The new one must go to the same place, because the star
    // columns and kMarkerRow are fixed for a chart at row 3, column 15.
    draw_chord_grid(3, 15);
    draw_c_major(3, 15);
    if (!next_page()) return false;
    draw_text_panel();
    panel_lines(4, {"Plucking each string in   ", "turn should sound like:-  "});
    if (!next_page()) return false;
    sound_c();

    // Has to come before flash_silent_string, as these blanks cover column 15 too and would wipe
    // out the flashing star.
    write_at(kMarkerRow, 15, std::string(15, ' '));
    draw_text_panel();
    flash_silent_string();
    yellow_lines(4, {"Note: to play this chord", "properly, the string marked",
                     "with the flashing * must", "not be played."});
    return next_page();
}

bool chord_d(const std::string& greeting_name) {
    con::set_colours(0, 3);
    con::clear_screen();
    draw_text_panel();
    write_at(4, kPanelCol, "O.K. ", false);
    con::write_text(greeting_name, false);
    con::write_text(".");
    write_at(5, kPanelCol, "Let's look at the chord D.");
    if (!next_page()) return false;
    con::set_colours(0, 3);
    // Drawn anew for the same reason as in chord_c: this part also began by clearing the screen.
    draw_chord_grid(3, 15);
    draw_d_major(3, 15);
    draw_text_panel();
    panel_lines(7, {"As before hold down the  ", "shape as shown."});
    if (!next_page()) return false;
    yellow_lines(10, {"This should sound the same", "as:-"});
    if (!next_page()) return false;
    sound_d();

    // Comes before the other stars are wiped, unlike in chord_c, so that wipe has to leave column
    // 15 alone.
    flash_silent_string();
    draw_text_panel();
    panel_lines(4, {"As before, to play this", "chord properly the string",
                    "with the flashing * must", "not be played."});
    // The stars of strings 5 to 1 go; the flashing one stays.
    con::set_colours(0, 3);
    // From column 17 to 31: starts two columns later than the wipe in sound_chord to spare string
    // 6.
    write_at(kMarkerRow, 17, std::string(15, ' '));
    if (!next_page()) return false;
    draw_text_panel();
    panel_lines(4, {"That completes the section", "on the three chords G, D", "and C."});
    panel_lines(8, {"Next comes a reminder of", "the chords you have just", "learned."});
    return next_page();
}

// Gives no result, so the questions follow however the user leaves it.
void review_screen() {
    con::set_colours(0, 3);
    con::clear_screen();
    draw_text_panel();
    draw_review_charts();
    con::set_colours(15, 1);
    panel_lines(4, {"You can play any of the ", "chords shown by pressing", "G,C or D:-"});
    // The functions are passed in the order in which the panel names the keys: G, C, D.
    play_chords_on_request(strum_g, strum_c, strum_d);
}

}  // namespace

void run_section3(SectionMark& mark, const std::string& greeting_name) {
    // Set first, so leaving at an early prompt still counts as a visit.
    mark = SectionMark::Visited;
    if (!introduction() || !frets() || !chord_g() || !chord_c() || !chord_d(greeting_name)) return;
    review_screen();
    con::set_colours(0, 3);
    // Blanks row 15 from column 4 to 44, which stops short of the panel text at column 47.
    write_at(15, 4, std::string(41, ' '));
    draw_text_panel();
    write_at(4, kPanelCol, "Finally, some questions:-");
    if (!next_page()) return;
    ScoreTally tally;   // this visit's three answers only
    ask_chord_shape_questions(greeting_name, tally);
    // Must follow the questions, since its verdict depends on the tally they fill: praise needs
    // all three right.
    show_section_score(greeting_name, tally);
}

}  // namespace tutor
