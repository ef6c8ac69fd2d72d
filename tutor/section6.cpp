/*
 * Runs three sets of questions against one tally and turns the number of correct answers into a
 * closing remark; the two prompts that can leave for the menu both come before the first question.
 */
#include "console/console.h"
#include "tutor/furniture.h"
#include "tutor/questions.h"
#include "tutor/sections.h"

namespace tutor {

// The test: all nine questions in a row, then the score and a grade.
void run_section6(SectionMark& mark, const std::string& greeting_name) {
    mark = SectionMark::Visited;
    ScoreTally tally;
    con::set_colours(14, 3);
    con::clear_screen();
    draw_text_panel();
    write_at(4, 47, "       SECTION 6         ");
    write_at(5, 47, "        TEST             ");
    if (step_prompt_or_menu() == StepChoice::Menu) return;
    con::set_colours(14, 1);
    write_at(7, 47, "The questions that follow");
    write_at(8, 47, "have all been asked before");
    write_at(9, 47, "in the earlier sections of");
    write_at(10, 47, "this program.");
    if (step_prompt_or_menu() == StepChoice::Menu) return;

    ask_tuning_questions(greeting_name, tally);
    ask_chord_shape_questions(greeting_name, tally);
    ask_chord_sound_questions(greeting_name, tally);

    write_score_page(greeting_name, tally);
    step_prompt();
    con::set_colours(14, 1);
    // The tests run from the top down, so 8 or more takes the first remark, 6 and 7 take the
    // second, and 5 or fewer the last.
    if (tally.correct >= 8) write_at(9, 47, "That is an excellent score.");
    else if (tally.correct >= 6) write_at(9, 47, "That's not a bad score.");
    else write_at(9, 47, "That,s rubbish actually.");
    step_prompt();
}

}  // namespace tutor
