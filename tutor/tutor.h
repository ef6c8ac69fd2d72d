#pragma once
// The tutor's spine: start-up, the main menu and the state they hand to the
// sections (the greeting name and one visited mark per section).
#include <array>
#include <string>
#include <string_view>

namespace tutor {

enum class SectionMark { NotVisited = 1, Visited = 2 };

inline constexpr int kSections = 6;
using SectionMarks = std::array<SectionMark, kSections>;

// The program's entry: title, name, introduction, then the menu until QUIT.
void run_tutor();

void run_title_sequence();
void draw_shadow_box(int row, int col);
std::string ask_first_name();
std::string make_greeting_name(std::string_view name);
void show_introduction(const std::string& greeting_name);

// Draws the menu, runs the chosen sections and returns on QUIT (the screen
// then cleared to white on black).
void run_main_menu(SectionMarks& marks, const std::string& greeting_name);
void draw_main_menu(const SectionMarks& marks);

// The red "Incorrect entry" screen; returns after any key.
void incorrect_entry();
void alarm_until_key(int first_hz, int second_hz);

}  // namespace tutor
