/*
 * Leads a new user through the introduction, page by page. Each of the first three parts returns
 * false as soon as a next_page prompt does, and run_section1 then ends the section without running
 * the rest. The parts share one screen: text goes into the panel on the right, while drawings on
 * the left stay until something writes over them. A part may therefore count on what the one
 * before it left, and the order matters.
 */
#include <initializer_list>
#include <string>

#include "console/console.h"
#include "tutor/charts.h"
#include "tutor/demonstrations.h"
#include "tutor/furniture.h"
#include "tutor/sections.h"

namespace tutor {
namespace {

// Black on cyan in the drawing area left of the panel.
void drawing_lines(int first_row, std::initializer_list<const char*> lines) {
    // Set on each call, because panel text and prompts leave other colours behind.
    con::set_colours(0, 3);
    write_lines(first_row, 2, lines);
}

// Blanks rows 2 to 18 from column 2 and leaves the panel alone. The caller picks a width that
// covers what it drew and stops short of the panel text at column 47.
void clear_drawing_area(int width) {
    con::set_colours(0, 3);
    for (int row = 2; row <= 18; ++row) write_at(row, 2, std::string(width, ' '));
}

// The figure climbs the cyan screen and greets the user from the top, as
// often as the user presses R.
void greet(const std::string& greeting_name) {
    do {
        // Cyan on cyan, so the blanks remove the last greeting and the figure at the top before it
        // climbs again from row 16.
        con::set_colours(3, 3);
        for (int row = 2; row <= 7; ++row) write_at(row, 4, std::string(29, ' '));
        move_figure(16, 2, 6, FigureGround::Cyan);
        con::set_colours(7, 4);
        write_at(2, 9, " Hello ", false);
        con::write_text(greeting_name, false);
        con::write_text("! ");
    } while (step_prompt_or_repeat() == StepChoice::Repeat);
    con::set_colours(3, 3);
    // Wider than the wipe in the loop: it reaches column 37. The greeting starts at column 9 and
    // takes 7 characters, the name and 2 more, so a name of 20 characters is still covered.
    for (int row = 2; row <= 7; ++row) write_at(row, 4, std::string(34, ' '));
}

// After a prompt, text is either added lower in the same panel or, where draw_text_panel is called
// first, written into an empty one.
bool about_the_course() {
    con::set_colours(14, 3, 0);
    con::clear_screen();
    draw_text_panel();
    panel_lines(4, {"       SECTION 1         ", "     INTRODUCTION:-      "});
    if (!next_page()) return false;
    yellow_lines(7, {"You have chosen one of the", "very best computer-based",
                     "guitar teaching programs", "available to help you",
                     "learn to play."});
    if (!next_page()) return false;
    draw_text_panel();
    panel_lines(12, {"It will teach you all you", "need to know to begin",
                     "playing the guitar."});
    if (!next_page()) return false;
    draw_text_panel();
    yellow_lines(15, {"It was written for the", "complete beginner and",
                      "assumes no knowledge of", "music or of the guitar."});
    return next_page();
}

// Lets the user try the repeat option twice, on the greeting and on a sweep. Both loops go on
// after a choice other than Repeat, so only next_page can make this part return false.
bool using_the_program(const std::string& greeting_name) {
    draw_text_panel();
    panel_lines(4, {"   Using this program:-  "});
    if (!next_page()) return false;
    yellow_lines(7, {"The red box at the bottom", "left of the screen always",
                     "tells you what to do next.", "Usually you press the",
                     "space bar to continue, or", "M to go back to the menu",
                     "and choose another", "section."});
    if (!next_page()) return false;
    draw_text_panel();
    panel_lines(7, {"Sometimes other choices", "are offered, as they are",
                    "now: the space bar to go", "on, or R to repeat what",
                    "you saw. Try pressing R."});
    // The panel text must be up before this call, since the choices it says are offered "now" are
    // those of the prompt inside greet.
    greet(greeting_name);
    draw_text_panel();
    yellow_lines(7, {"Many of the examples in", "this program use sound",
                     "from the computer's", "speaker, so turn the",
                     "sound up now. You can hear", "any sound example again",
                     "with the repeat option", "whenever it is offered.",
                     "(Try pressing R)."});
    do sweep_up(100, 8000, 100);
    while (step_prompt_or_repeat() == StepChoice::Repeat);
    return true;
}

// The right-handed G chart, its mirror image for the left-handed player,
// and the writer's advice to learn the conventional way.
bool left_handed_players() {
    draw_text_panel();
    panel_lines(4, {"This tutor was written", "for the right-handed", "guitarist."});
    if (!next_page()) return false;
    yellow_lines(8, {"If you play left-handed,", "you will have to turn",
                     "every diagram into its", "mirror image.", "Let me explain:-"});
    if (!next_page()) return false;
    draw_text_panel();
    panel_lines(4, {"The picture on the left", "shows the chord of G as a",
                    "right-handed guitarist", "plays it. What the chart",
                    "means will be explained", "later in the program."});
    con::set_colours(0, 3);
    draw_chord_grid(5, 5);
    draw_g_major(5, 5);
    if (!next_page()) return false;

    con::set_colours(0, 3);
    draw_chord_grid(5, 25);
    // Stands 20 columns right of the first chart, which stays on screen for comparison.
    draw_g_major_left(5, 25);
    con::set_colours(15, 3);
    // A dividing line between the charts at columns 5 and 25.
    for (int row = 2; row <= 15; ++row) write_at(row, 20, "|");
    draw_text_panel();
    yellow_lines(11, {"Beside it is the left-", "handed version of the same",
                      "chord. From now on, if you", "wish to play that way, you",
                      "must make this change for", "yourself for every chart",
                      "in the program."});
    con::set_colours(0, 3);
    write_at(12, 22, "Left handed version");
    if (!next_page()) return false;

    // A width of 39 reaches column 40, just where the label "Left handed version" ends: 19
    // characters from column 22.
    clear_drawing_area(39);
    draw_text_panel();
    panel_lines(4, {"If you are left-handed,", "it would be well worth",
                    "trying to learn to play", "the conventional way,",
                    "right-handed, before you", "decide to turn every",
                    "chart round."});
    if (!next_page()) return false;
    drawing_lines(2, {"The writer of this program is left-handed",
                      "too. When he began to learn the guitar,",
                      "he chose to learn it right-handed, even",
                      "though that was harder at first. It is a",
                      "choice he has never regretted, and one he",
                      "would make again."});
    // The starting rows are fixed by the lengths of the blocks: six lines from row 2 end on row 7,
    // point 1 ends on row 11 and point 2 on row 15, with a blank row after each. A longer block
    // means moving those below it, and text past row 18 would escape clear_drawing_area.
    drawing_lines(9, {"This had several advantages:-"});
    drawing_lines(10, {"1/ He can play any right-handed guitar,", "   whoever it belongs to."});
    drawing_lines(13, {"2/ He never had to pay the extra cost of",
                       "   a guitar custom-made for a left-",
                       "   handed player."});
    drawing_lines(17, {"3/ Programs like this one are much", "   easier to understand."});
    return next_page();
}

// Nothing follows this part, so it has no result to give: leaving at its first prompt merely skips
// the second text.
void questions_ahead() {
    // Wider than the earlier wipe, because the longest lines just shown have 41 characters and run
    // from column 2 to 42.
    clear_drawing_area(42);
    draw_text_panel();
    panel_lines(4, {"Throughout the program you", "will be asked a series of",
                    "questions to test how well", "you have understood what",
                    "has been covered."});
    if (!next_page()) return;
    yellow_lines(10, {"Finally, there is a test", "section which includes all",
                      "the questions from all the", "previous sections."});
    next_page();
}

}  // namespace

// The introduction: what the course offers, how its prompts work, a first
// sound, and what a left-handed player must do with the charts.
void run_section1(SectionMark& mark, const std::string& greeting_name) {
    // Set before the first page, so a visit that is broken off early counts too.
    mark = SectionMark::Visited;
    if (!about_the_course() || !using_the_program(greeting_name) || !left_handed_players())
        return;
    questions_ahead();
}

}  // namespace tutor
