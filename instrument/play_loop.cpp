// The play loop, the note keys, the reset after a bad setting reply, the
// redraw after the instructions and the end of the program.
#include <array>

#include "console/sound.h"
#include "instrument/instrument.h"

namespace melodeck {
namespace {

struct NoteKey {
    char key;
    const char* name;    // row 19
    const char* digit;   // row 20
    int col;
    const char* music;
};

// Key 8 repeats the first Do: same note, same highlight.
constexpr std::array<NoteKey, 8> kNoteKeys{{
    {'1', "Do ", " 1 ", 5, "c"},
    {'2', "Ra ", " 2 ", 9, "d"},
    {'3', "Me ", " 3 ", 13, "E"},
    {'4', "Fa ", " 4 ", 17, "F"},
    {'5', "So ", " 5 ", 21, "G"},
    {'6', "La ", " 6 ", 25, "a"},
    {'7', "Te ", " 7 ", 29, "b"},
    {'8', "Do ", " 1 ", 5, "c"},
}};

bool either(const con::KeyCode& k, char upper, char lower) { return k.is(upper) || k.is(lower); }

}  // namespace

void play_note_key(char key) {
    for (const NoteKey& note : kNoteKeys) {
        if (note.key != key) continue;
        draw_keyboard_box();   // wipes the previous highlight
        con::set_colours(4, 0);
        put(19, note.col, note.name);
        put(20, note.col, note.digit);
        // Returns at once with the player idle, else in the last tick of the
        // tone now sounding: keys typed faster than the notes wait their turn.
        con::play_music(note.music);
        return;
    }
}

void run_play_loop() {
    std::int16_t page_counter = 0;
    for (;;) {
        con::set_colours(4, 0);
        const con::KeyCode k = con::poll_key();
        // Only plain characters count: an extended key's scan code may equal
        // a command letter (Up is 72, 'H'), and must do nothing.
        if (!k.is_char()) continue;
        if (k.code >= '1' && k.code <= '8') {
            play_note_key(static_cast<char>(k.code));
        } else if (either(k, 'O', 'o')) {
            ask_octave();
        } else if (either(k, 'S', 's')) {
            ask_speed();
        } else if (either(k, 'Q', 'q')) {
            quit_instrument();
            return;
        } else if (either(k, 'P', 'p')) {
            show_song_page(page_counter);
        } else if (either(k, 'M', 'm')) {
            restore_main_screen();
        } else if (either(k, 'H', 'h')) {
            show_help_pages();
            redraw_after_help();
        }
    }
}

void quit_instrument() {
    con::set_colours(7, 0);
    con::clear_screen();
    draw_logo_box(1, 4);
    // Returning ends the program, which cuts off a note still sounding.
}

void reset_to_minimum_settings() {
    con::clear_screen();   // in the prompt's red on black: a black screen
    put(10, 5, "YOU PRESSED TOO MANY KEYS, KEYBOARD DEFAULTING TO MINIMUM SETTINGS");
    con::wait_key_or_timeout(1);
    draw_main_screen();
    set_speed(1);
    set_octave(1);
}

void redraw_after_help() {
    draw_backdrop();
    draw_title_panel();
    draw_key_help_box();
    draw_keyboard_box();
    set_speed(1);
    set_octave(1);
}

}  // namespace melodeck
