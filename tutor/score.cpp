/*
 * Prints a tally on a fresh panel and, at the end of a lesson, adds a verdict below it in the same
 * panel after a prompt.
 */
#include "tutor/score.h"

#include "console/console.h"
#include "tutor/furniture.h"

namespace tutor {

void write_score_page(const std::string& greeting_name, const ScoreTally& tally) {
    con::set_colours(14, 3);
    con::clear_screen();
    draw_text_panel();
    // write_number puts a blank on each side of the count.
    write_at(5, 47, "Well ", false);
    con::write_text(greeting_name, false);
    con::write_text(",");
    write_at(6, 47, "you have scored", false);
    con::write_number(tally.correct);
    con::write_text("out of a");
    write_at(7, 47, "possible total of", false);
    con::write_number(tally.asked);
    con::write_text(".");
}

void show_section_score(const std::string& greeting_name, const ScoreTally& tally) {
    write_score_page(greeting_name, tally);
    if (step_prompt_or_menu() == StepChoice::Menu) return;
    con::set_colours(14, 1);
    // Fixed on the three questions of one section, so the tally must start at zero for each visit:
    // 3 earns the praise, 2 the advice.
    if (tally.correct == 3) {
        write_at(9, 47, "That is an excellent score ");
    } else {
        write_at(9, 47, "Perhaps you should re-do ");
        write_at(10, 47, "this section again to make");
        write_at(11, 47, "sure you understand it.  ");
    }
    // The choice is ignored, as the function returns either way.
    step_prompt_or_menu();
}

}  // namespace tutor
