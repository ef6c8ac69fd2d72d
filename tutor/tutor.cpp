/*
 * Runs the program from title to quit: it shows the title boxes, asks for a name, gives an
 * introduction and then loops between the menu and the sections. run_tutor owns what the later
 * steps share, the greeting name and the array of visited marks, and passes both by reference to
 * run_main_menu. Each pass there draws the marks, waits for a digit and hands the chosen section
 * its own mark to set, so the next drawing shows that section as visited.
 */
#include "tutor/tutor.h"

#include <string>

#include "console/console.h"
#include "console/sound.h"
#include "tutor/furniture.h"
#include "tutor/sections.h"

namespace tutor {

void run_tutor() {
    con::set_scroll_region(1, 25);
    run_title_sequence();
    // The temporary name lives until the end of this statement, and make_greeting_name returns a
    // string of its own, so its string_view parameter does not outlive the text it points at.
    const std::string greeting_name = make_greeting_name(ask_first_name());
    show_introduction(greeting_name);
    SectionMarks marks;
    // Needed because a local std::array of enums starts with indeterminate contents. Zeroing it
    // would not do either, as NotVisited is 1.
    marks.fill(SectionMark::NotVisited);
    run_main_menu(marks, greeting_name);
}

// Draws nine rows of 26 columns, then a black shadow one row down and two columns right. At 5, 20
// the box covers rows 5 to 13 and columns 20 to 45, with the shadow in columns 46 and 47 and along
// row 14. Black on black stays set afterwards, so callers must choose colours before writing
// inside.
void draw_shadow_box(int row, int col) {
    static const std::string top = con::cp437(" ┌──────────────────────┐ ");
    static const std::string side = con::cp437(" │                      │ ");
    static const std::string bottom = con::cp437(" └──────────────────────┘ ");
    con::set_colours(14, 1);
    write_at(row, col, top);
    for (int r = row + 1; r <= row + 7; ++r) write_at(r, col, side);
    write_at(row + 8, col, bottom);
    con::set_colours(0, 0);
    for (int r = row + 1; r <= row + 9; ++r) write_at(r, col + 26, "  ");
    write_at(row + 9, col + 2, std::string(25, ' '));
}

void run_title_sequence() {
    // Each wait ends early on a key press, which stays queued for the name
    // prompt as typed input.
    con::set_colours(14, 3, 0);
    con::clear_screen();
    draw_shadow_box(5, 20);
    con::set_colours(15, 1);
    write_at(8, 26, "    TORVIK");
    write_at(9, 26, " GUITAR TUTOR");
    con::wait_key_or_timeout(2);

    draw_shadow_box(7, 25);
    con::set_colours(15, 1);
    write_at(10, 30, "A beginners guide");
    write_at(11, 30, "to playing the ");
    write_at(12, 30, "Guitar");
    con::wait_key_or_timeout(2);

    draw_shadow_box(9, 30);
    con::wait_key_or_timeout(2);
}

std::string ask_first_name() {
    // Repeats until the line read is not empty. The whole screen is drawn again on each pass
    // because incorrect_entry has cleared it.
    for (;;) {
        con::set_colours(14, 3, 0);
        con::clear_screen();
        draw_text_panel();
        write_at(4, 48, "   TORVIK GUITAR TUTOR ");
        con::set_colours(0, 7);
        con::move_cursor(25, 10);
        std::string name =
            con::read_line(" Please type in your first name, then press enter", true, false);
        con::set_colours(14, 1);
        if (!name.empty()) return name;
        incorrect_entry();
    }
}

// Changes the first character only: "anna" becomes "Anna", since 97 - 32 = 65. An empty name
// returns early, before its first character is looked at.
std::string make_greeting_name(std::string_view name) {
    std::string result(name);
    if (result.empty()) return result;
    // Above 96, not a-z: a grave accent stays, "{" becomes "[".
    unsigned c = static_cast<unsigned char>(result[0]);
    if (c > 96) c -= 32;
    result[0] = static_cast<char>(c);
    return result;
}

void show_introduction(const std::string& greeting_name) {
    // step_prompt leaves its key queued: the keys of these pages reach the
    // menu, oldest first.
    con::set_colours(14, 3);
    con::clear_screen();
    draw_text_panel();
    write_at(4, 47, " Hello there ", false);
    con::write_text(greeting_name, false);
    con::write_text(".");
    write_lines(6, 47, {" Welcome to a program",
                        " designed to teach the",
                        " complete beginner how",
                        " to play the guitar.",
                        " Let us make a start."});
    step_prompt();

    draw_text_panel();
    write_lines(4, 47, {" If this is the first",
                        " time you have used the",
                        " program, please work",
                        " through each section",
                        " in its natural order."});
    step_prompt();

    // No new panel here: these lines go on rows 10 to 15, under the advice still showing on rows 4
    // to 8.
    con::set_colours(14, 1);
    write_lines(10, 47, {" When you come back to",
                         " the program later on,",
                         " you can use the menu",
                         " which follows to go",
                         " straight back to any",
                         " section of interest."});
    step_prompt();

    draw_text_panel();
    write_at(5, 47, " From the following menu ");
    write_at(6, 47, " press 1 to begin.");
    step_prompt();
}

void draw_main_menu(const SectionMarks& marks) {
    static const std::string top = con::cp437(" ╔═════════════════════════╗ ");
    static const std::string title = con::cp437(" ║   TORVIK GUITAR TUTOR   ║ ");
    static const std::string bottom = con::cp437(" ╚═════════════════════════╝ ");
    static const char* const lines[kSections + 1] = {
        " Section 1 - Introduction           ",
        " Section 2 - Tuning the Guitar      ",
        " Section 3 - Three Simple Chords    ",
        " Section 4 - A finger picking style ",
        " Section 5 - An easy song to play   ",
        " SECTION 6 - Questions              ",
        "   QUIT                             ",
    };
    static const char* const numbers[kSections + 1] = {" 1 ", " 2 ", " 3 ", " 4 ",
                                                       " 5 ", " 6 ", " 7 "};

    con::set_colours(14, 3, 0);
    con::clear_screen();
    con::set_colours(14, 1, 0);
    write_at(2, 24, top);
    write_at(3, 24, title);
    write_at(4, 24, bottom);
    for (int i = 0; i <= kSections; ++i) {
        // QUIT is the seventh row and has no mark. The bound is tested first so that marks[6] is
        // never read.
        const bool visited = i < kSections && marks[i] == SectionMark::Visited;
        con::set_colours(14, visited ? 4 : 1, 0);
        write_at(7 + 2 * i, 23, lines[i]);
    }
    con::set_colours(14, 0);
    for (int i = 0; i <= kSections; ++i) write_at(7 + 2 * i, 20, numbers[i]);
    con::set_colours(0, 7);
    write_at(21, 20, "      CHOOSE A NUMBER (1-7)            ");
}

void run_main_menu(SectionMarks& marks, const std::string& greeting_name) {
    using Section = void (*)(SectionMark&, const std::string&);
    // Kept in the order of the menu lines and the marks, since one number picks from all three:
    // key 4 gives choice 4, then sections[3] and marks[3].
    static const Section sections[kSections] = {run_section1, run_section2, run_section3,
                                                run_section4, run_section5, run_section6};
    for (;;) {
        draw_main_menu(marks);
        int choice = 0;
        while (choice == 0) {
            const con::KeyCode key = con::poll_key();
            if (key.is_char() && key.code >= '1' && key.code <= '7') choice = key.code - '0';
        }
        // Tested before the lookup, because 7 would index past the six entries.
        if (choice == 7) break;
        sections[choice - 1](marks[choice - 1], greeting_name);
    }
    con::set_colours(7, 0);
    con::clear_screen();
}

void incorrect_entry() {
    con::set_colours(14, 4, 0);
    con::clear_screen();
    write_at(10, 10, "Incorrect entry...Press Spacebar to continue");
    alarm_until_key(987, 329);
}

// The keyboard is polled before the first tone, so a key that is already waiting ends the alarm
// without a sound.
void alarm_until_key(int first_hz, int second_hz) {
    // The keyboard is looked at once per pair of tones; any key ends it.
    while (con::poll_key().empty()) {
        con::play_tone(first_hz, 5);
        con::play_tone(second_hz, 5);
    }
}

}  // namespace tutor
