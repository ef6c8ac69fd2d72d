/*
 * Teaches one picking pattern on G, C and D, first with slow notes and then with faster ones,
 * before a review and some questions. Each chord stage draws its chart and label, plays its
 * patterns through demonstrate, and returns false as soon as next_page does. run_section4 chains
 * the stages on those results, so the first false ends the visit before the review and the
 * questions. The stages pass no data to each other but do share the screen: some pages write over
 * what earlier ones left, so their order matters.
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

// A picking demonstration over the lesson chart: the thumb's note, then
// the fingers on strings 3, 2 and 1.
struct Picking {
    // The note length is given here alone. The finger strings of the slow and fluent versions hold
    // the same notes and no length, so they depend on the thumb string's setting still being in
    // force when they play.
    const char* thumb_note;
    const char* finger_notes[5];
    // Column of the bass string under the chart. It moves with the chord, 15 for G, 17 for C and
    // 19 for D, while the fingers stay at 21, 23 and 25.
    int thumb_col;
};

// Slow (length 5) and fluent (length 15) for each chord.
constexpr Picking kGSlow{"mfT60l5o0g", {"o1g", "o1b", "o2g", " o1b ", "o1g"}, 15};
constexpr Picking kGFluent{"mfT60l15o0g", {"o1g", "o1b", "o2g", " o1b ", "o1g"}, 15};
constexpr Picking kCSlow{"mfT60l5o1c", {"o1g", "o2c", "o2e", " o2c", "o1g"}, 17};
constexpr Picking kCFluent{"mfT60l15o1c", {"o1g", "o2c", "o2e", " o2c ", "o1g"}, 17};
constexpr Picking kDSlow{"mfT60l5o1d", {"o1a", "o2d", "o2f+", " o2d", "o1a"}, 19};
constexpr Picking kDFluent{"mfT60l15o1d", {"o1a", "o2d", "o2f+", " o2d", "o1a"}, 19};

// The demonstration, again on R.  The row is cleared first, which also
// wipes the label line; the "X" stays at the end.
void demonstrate(const Picking& p) {
    do {
        // Set on every pass, since the repeat prompt at the end of the loop may leave other
        // colours behind.
        con::set_colours(0, 3);
        write_at(kMarkerRow, 15, std::string(15, ' '));
        con::play_music(p.thumb_note);
        write_at(kMarkerRow, p.thumb_col, "T");
        pick_fingers(kMarkerRow, p.finger_notes, {p.thumb_col, 21, 23, 25});
    } while (step_prompt_or_repeat() == StepChoice::Repeat);
}

// The same, then the marker row blanked in the colours the prompt left.
void demonstrate_and_clear(const Picking& p) {
    demonstrate(p);
    write_at(kMarkerRow, 15, std::string(15, ' '));
}

// Letters are placed by their position in the string: with the first character at column 15, the T
// of "  T   X Y Z" falls on 17 and X, Y and Z on 21, 23 and 25, the columns demonstrate uses for
// C.
void label_line(const char* line) {
    con::set_colours(0, 3);
    write_at(kMarkerRow, 15, line);
}

// Grid and chord need the same origin, and the grid goes first so that it cannot cover the chord
// shape.
void lesson_chart(void (*draw_chord)(int, int)) {
    con::set_colours(0, 3);
    draw_chord_grid(3, 15);
    draw_chord(3, 15);
}

bool introduction() {
    con::set_colours(14, 3);
    con::clear_screen();
    draw_text_panel();
    write_at(4, kPanelCol, "        SECTION 4         ");
    write_at(5, kPanelCol, "  A FINGER PICKING STYLE  ");
    if (!next_page()) return false;
    yellow_lines(7, {"This section teaches you a", "simple finger picking",
                     "style, using the chords G,", "D and C that you learned",
                     "in section 3."});
    if (!next_page()) return false;
    yellow_lines(13, {"Later on you will use this", "style to play a simple",
                      "song (section 5)."});
    return next_page();
}

bool chord_g() {
    draw_text_panel();
    panel_lines(4, {"Let us remind ourselves of ", "the chord G :-             "});
    if (!next_page()) return false;
    lesson_chart(draw_g_major);
    yellow_lines(7, {"The diagram on the left is", "the chord G. Hold the",
                     "shape down with your left", "hand."});
    if (!next_page()) return false;
    draw_text_panel();
    write_at(4, kPanelCol, "Now, with the right hand. ");
    panel_lines(6, {"Use the thumb (T), 1st", "finger (X), 2nd finger (Y)",
                    "and 3rd finger (Z) to", "pluck each string as shown",
                    "next:-"});
    label_line("T     X Y Z");
    if (!next_page()) return false;
    demonstrate_and_clear(kGSlow);
    // Row 12 lies below the five lines at rows 6 to 10, so the panel is not redrawn and the finger
    // instructions stay in view.
    yellow_lines(12, {"Practice until you can", "play as fluently as this:-"});
    if (!next_page()) return false;
    demonstrate_and_clear(kGFluent);
    return true;
}

bool chord_c() {
    con::set_colours(0, 3);
    con::clear_screen();
    draw_text_panel();
    panel_lines(4, {"Let's repeat this exercise", "for the chord C."});
    if (!next_page()) return false;
    lesson_chart(draw_c_major);
    yellow_lines(7, {"Again hold the shape down", "as shown, then play the",
                     "chord with your thumb (T),", "1st finger (X), 2nd finger",
                     "(Y) and 3rd finger (Z) as", "shown next."});
    label_line("  T   X Y Z");
    if (!next_page()) return false;
    demonstrate_and_clear(kCSlow);
    draw_text_panel();
    panel_lines(4, {" Playing this fluently", " should sound like:-"});
    if (!next_page()) return false;
    // The marker row is left as it is, because chord_d starts by clearing the whole screen.
    demonstrate(kCFluent);
    return true;
}

bool chord_d() {
    con::set_colours(0, 3);
    con::clear_screen();
    draw_text_panel();
    write_at(4, kPanelCol, "And finaly the chord D.");
    if (!next_page()) return false;
    lesson_chart(draw_d_major);
    label_line("    T X Y Z");
    yellow_lines(7, {"Again hold the shape down", "as shown. Played the same",
                     "way, it should sound like", "this:-"});
    if (!next_page()) return false;
    demonstrate_and_clear(kDSlow);
    // Straight on to the fluent version, without a prompt.
    yellow_lines(12, {"Played fluently, this    ", "should sound like:-      "});
    demonstrate_and_clear(kDFluent);

    con::set_colours(0, 3);
    con::clear_screen();
    draw_text_panel();
    panel_lines(4, {"That completes the section", "on finger picking the", "chords."});
    panel_lines(8, {"Next comes a reminder of", "the sounds you have just", "learned."});
    return next_page();
}

void review_screen() {
    draw_review_charts();
    draw_text_panel();
    panel_lines(4, {"You can play any of the ", "chords shown by pressing", "G,C or D:-"});
    play_chords_on_request(pick_g, pick_c, pick_d);
}

}  // namespace

void run_section4(SectionMark& mark, const std::string& greeting_name) {
    // Set before the first page, so a visit cut short still counts and the menu shows this section
    // in its visited colour.
    mark = SectionMark::Visited;
    if (!introduction() || !chord_g() || !chord_c() || !chord_d()) return;
    review_screen();
    con::set_colours(0, 3);
    write_at(15, 4, std::string(41, ' '));
    draw_text_panel();
    write_at(4, kPanelCol, "Finally, some questions:-");
    if (!next_page()) return;
    ScoreTally tally;   // this visit's three answers only
    ask_chord_sound_questions(greeting_name, tally);
    show_section_score(greeting_name, tally);
}

}  // namespace tutor
