#pragma once
// melodeck: the PC keyboard as a one-voice instrument.  Octave, speed and
// note length live only in the console's music state; every routine here
// draws through the console and sounds through play_music.
#include <cstdint>
#include <string>
#include <string_view>

#include "console/console.h"

void melodeck_main();

namespace melodeck {

// Code page 437 characters of the drawings.
inline constexpr char kShade = '\xB0';      // 176, the backdrop
inline constexpr char kMedium = '\xB1';     // 177, the logo's shadow
inline constexpr char kBlock = '\xDB';      // 219, the setting bars
inline constexpr char kVertical = '\xBA';   // 186
inline constexpr char kHorizontal = '\xCD'; // 205
inline constexpr char kTopLeft = '\xC9', kTopRight = '\xBB';
inline constexpr char kBottomLeft = '\xC8', kBottomRight = '\xBC';

inline std::string repeat(char c, int n) { return std::string(n > 0 ? static_cast<std::size_t>(n) : 0, c); }

// Every element is placed, then written with a line break after it.
inline void put(int row, int col, std::string_view text) {
    con::move_cursor(row, col);
    con::write_text(text);
}

// " ╔═══╗ " style box edges: a blank, the corner, `inner` lines, the corner,
// then `after` blanks.
inline std::string top_edge(int inner, int after = 1) {
    return " " + std::string(1, kTopLeft) + repeat(kHorizontal, inner) + kTopRight + repeat(' ', after);
}
inline std::string side_line(int inner, int after = 1) {
    return " " + std::string(1, kVertical) + repeat(' ', inner) + kVertical + repeat(' ', after);
}
inline std::string bottom_edge(int inner, int after = 1) {
    return " " + std::string(1, kBottomLeft) + repeat(kHorizontal, inner) + kBottomRight + repeat(' ', after);
}

// Start-up, the play loop and its end (startup.cpp, play_loop.cpp).
void run_instrument();
void draw_logo_box(int row, int col);
void run_play_loop();
void play_note_key(char key);
void quit_instrument();
void reset_to_minimum_settings();
void redraw_after_help();

// The main screen (main_screen.cpp).
void draw_main_screen();
void draw_backdrop();
void draw_setting_frame(int row, int col);
void draw_key_help_box();
void draw_title_panel();
void draw_keyboard_box();

// Octave 1-4 and speed 1-6 (settings.cpp).
void show_octave_bar(int n);
void show_speed_bar(int s);
void set_octave(int n);
void set_speed(int s);
void ask_octave();
void ask_speed();

// The instructions and the song pages (songs_help.cpp).
void show_help_pages();
void show_song_page(std::int16_t& page_counter);
void draw_song_box();
void restore_main_screen();

}  // namespace melodeck
