#pragma once
// The furniture every lesson screen shares: the framed text panel on the
// right, the red prompt box at the bottom left and the prompts that use it.
#include <initializer_list>
#include <string_view>

namespace tutor {

// The answer to a prompt; each prompt returns only its own values.
enum class StepChoice { Continue, Menu, Repeat, ChordG, ChordC, ChordD };

// move_cursor then write_text: how every element of the tutor is placed.
void write_at(int row, int col, std::string_view text, bool newline = true);

// Lines one below the other from first_row, each at col, in the colours set.
void write_lines(int first_row, int col, std::initializer_list<const char*> lines);
// The same in the text panel (column 47), and there in yellow on blue.
void panel_lines(int first_row, std::initializer_list<const char*> lines);
void yellow_lines(int first_row, std::initializer_list<const char*> lines);
// A lesson's step to its next page: false when the user chose the menu.
bool next_page();

// Rows 2-20, columns 45-75, with its shadow; leaves 15 on 1.
void draw_text_panel();

// The box at column 6: top line at top_row, the text lines below it, then
// the bottom line (row 23 for the boxes the tutor draws).  Drawn top line,
// bottom line, text lines, in the colours the caller set.
void draw_prompt_box(int top_row, std::initializer_list<std::string_view> text_lines);
// Cyan blanks over rows top..bottom; leaves 14 on 3.
void erase_prompt_box(int top_row, int bottom_row);

// Any new key press continues; the key stays queued.
void step_prompt();
// Waits for a new press, then reads the queue until a space or M answers.
StepChoice step_prompt_or_menu();
// Reads the queue at once until a space or R answers.
StepChoice step_prompt_or_repeat();
// Reads the queue at once until a space, G, C or D answers; border cyan.
StepChoice chord_sound_prompt();

// The six strings for the tuning lesson; leaves 15 on 3.
void draw_guitar_strings();

}  // namespace tutor
