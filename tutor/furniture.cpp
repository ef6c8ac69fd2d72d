/*
 * Draws the text panel, the prompt box and the guitar strings, and reads the keys that answer a
 * prompt. The prompts share one path: set the colours, draw the box, wait or poll for a key, blank
 * the box's rows and return the choice if there is one. Panel and box use the same frame lines, so
 * their widths have to stay equal. The colours are state shared through the console: text takes
 * those set last, and several helpers leave their own behind, so callers set theirs before
 * writing.
 */
#include "tutor/furniture.h"

#include <string>

#include "console/console.h"

namespace tutor {
namespace {

// Frame lines: a blank, the corner or side, the inside, the corner or side,
// a blank.  The blanks give the frames their coloured margin.
std::string frame_line(const char* left, const char* fill, int width, const char* right) {
    // The text is put together as UTF-8, where a line character takes several bytes, and converted
    // at the end. width counts the cells inside the frame: 27 of them, two sides and two blanks
    // make 31.
    std::string utf8 = " ";
    utf8 += left;
    for (int i = 0; i < width; ++i) utf8 += fill;
    utf8 += right;
    utf8 += " ";
    return con::cp437(utf8);
}

const std::string& panel_top() {
    static const std::string s = frame_line("┌", "─", 27, "┐");
    return s;
}
const std::string& panel_side() {
    static const std::string s = frame_line("│", " ", 27, "│");
    return s;
}
const std::string& panel_bottom() {
    static const std::string s = frame_line("└", "─", 27, "┘");
    return s;
}

// The text lines bring their own sides and margins and must be 31 cells wide like the frame lines,
// or the box's right edge would be ragged.
const std::string& line_continue() {
    static const std::string s = con::cp437(" │ Press spacebar to continue│ ");
    return s;
}
const std::string& line_menu() {
    static const std::string s = con::cp437(" │  Or M to go to the menu   │ ");
    return s;
}
const std::string& line_repeat() {
    static const std::string s = con::cp437(" │  Or press R to Repeat     │ ");
    return s;
}
const std::string& line_chord() {
    static const std::string s = con::cp437(" │ G,C or D for chord sound  │ ");
    return s;
}

constexpr int kBoxCol = 6;
// Must equal the full width of a frame line, 27 + 2 + 2, so that erasing reaches both margins.
constexpr int kBoxWidth = 31;

// Reads keys oldest first until one answers; the others are dropped and an
// empty poll polls again.
template <class Answer>
StepChoice poll_for_answer(Answer answer) {
    for (;;) {
        con::KeyCode key = con::poll_key();
        if (!key.is_char()) continue;
        // This starting value is never returned as it stands: answer sets choice whenever it
        // returns true.
        StepChoice choice = StepChoice::Continue;
        if (answer(key.code, choice)) return choice;
    }
}

}  // namespace

void write_at(int row, int col, std::string_view text, bool newline) {
    con::move_cursor(row, col);
    con::write_text(text, newline);
}

void write_lines(int first_row, int col, std::initializer_list<const char*> lines) {
    int row = first_row;
    for (const char* line : lines) write_at(row++, col, line);
}

// The panel starts at column 45 with a blank and its side at 46, so 47 is the first cell inside. A
// line of more than 27 characters runs over the right side.
void panel_lines(int first_row, std::initializer_list<const char*> lines) { write_lines(first_row, 47, lines); }

void yellow_lines(int first_row, std::initializer_list<const char*> lines) {
    con::set_colours(14, 1);
    panel_lines(first_row, lines);
}

bool next_page() { return step_prompt_or_menu() == StepChoice::Continue; }

void draw_text_panel() {
    con::set_colours(14, 1);
    write_at(2, 45, panel_top());
    for (int row = 3; row <= 19; ++row) write_at(row, 45, panel_side());
    write_at(20, 45, panel_bottom());
    con::set_colours(14, 0);
    // The shadow lies one row lower and two columns further right than the panel: columns 76 and
    // 77 here, then columns 47 to 75 of row 21 below.
    for (int row = 3; row <= 21; ++row) write_at(row, 76, "  ");
    write_at(21, 47, std::string(29, ' '));
    con::set_colours(15, 1);
}

void draw_prompt_box(int top_row, std::initializer_list<std::string_view> text_lines) {
    // The box has the panel's width, so it shares the panel's frame lines.
    const std::string& top = panel_top();
    const std::string& bottom = panel_bottom();
    // Two text lines from row 20, or one from row 21, both put the bottom line on row 23.
    const int bottom_row = top_row + static_cast<int>(text_lines.size()) + 1;
    write_at(top_row, kBoxCol, top);
    write_at(bottom_row, kBoxCol, bottom);
    int row = top_row + 1;
    for (std::string_view line : text_lines) write_at(row++, kBoxCol, line);
}

// The caller gives the same rows the box was drawn on; a smaller range would leave part of the
// frame standing.
void erase_prompt_box(int top_row, int bottom_row) {
    static const std::string blanks(kBoxWidth, ' ');
    con::set_colours(14, 3);
    for (int row = top_row; row <= bottom_row; ++row) write_at(row, kBoxCol, blanks);
}

void step_prompt() {
    con::set_colours(15, 4, 0);
    draw_prompt_box(21, {line_continue()});
    // The key is not taken from the queue, so a space pressed here can also answer a later prompt
    // that polls at once, such as step_prompt_or_repeat.
    con::wait_key_or_timeout(0);
    erase_prompt_box(21, 23);
}

StepChoice step_prompt_or_menu() {
    con::set_colours(15, 4, 0);
    draw_prompt_box(20, {line_continue(), line_menu()});
    // Waits for a new press even when keys are queued, then takes the queue
    // from its oldest key: an old space answers before a new M.
    con::wait_key_or_timeout(0);
    StepChoice choice = poll_for_answer([](std::uint8_t c, StepChoice& out) {
        if (c == ' ') out = StepChoice::Continue;
        else if (c == 'M' || c == 'm') out = StepChoice::Menu;
        else return false;
        return true;
    });
    // The box goes only after an answer, so it stays up while other keys are being dropped.
    erase_prompt_box(20, 23);
    return choice;
}

StepChoice step_prompt_or_repeat() {
    con::set_colours(15, 4, 0);
    draw_prompt_box(20, {line_continue(), line_repeat()});
    // There is no wait for a new press here, so a key typed before the box appeared can already
    // answer.
    StepChoice choice = poll_for_answer([](std::uint8_t c, StepChoice& out) {
        if (c == 'R' || c == 'r') out = StepChoice::Repeat;
        else if (c == ' ') out = StepChoice::Continue;
        else return false;
        return true;
    });
    erase_prompt_box(20, 23);
    return choice;
}

StepChoice chord_sound_prompt() {
    // The third value is the border colour, 3 here where the other prompts pass 0.
    // erase_prompt_box gives no border, so cyan remains after the prompt.
    con::set_colours(15, 4, 3);
    draw_prompt_box(20, {line_continue(), line_chord()});
    // Capital and small letters count alike; any other character is dropped and polling goes on.
    StepChoice choice = poll_for_answer([](std::uint8_t c, StepChoice& out) {
        switch (c) {
            case ' ': out = StepChoice::Continue; return true;
            case 'G': case 'g': out = StepChoice::ChordG; return true;
            case 'C': case 'c': out = StepChoice::ChordC; return true;
            case 'D': case 'd': out = StepChoice::ChordD; return true;
            default: return false;
        }
    });
    erase_prompt_box(20, 23);
    return choice;
}

void draw_guitar_strings() {
    static const std::string strings = con::cp437("▐ ▐ ▐ │ │ │");
    con::set_colours(0, 3);
    // The same text on rows 3 to 18 makes unbroken vertical strings at columns 15, 17, 19, 21, 23
    // and 25, the first three drawn thicker.
    for (int row = 3; row <= 18; ++row) write_at(row, 15, strings);
    con::set_colours(15, 3);
}

}  // namespace tutor
