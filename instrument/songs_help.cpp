// The instructions (five pages scrolling through rows 10-22) and the song
// pages shown one press of P at a time in a box over the main screen.
#include <array>

#include "instrument/instrument.h"

namespace melodeck {
namespace {

// Each page is written line by line from column 1; once the region is full
// every line break on row 22 scrolls it, so a page ends on row 21.
constexpr std::array<const char*, 12> kPage1{
    "",
    "  This program turns your PC into an easy-to-play keyboard instrument: every",
    "  key you press sounds its note at once, so you can make music straight away.",
    "",
    "  The keys 1 to 8 give you all the notes of a scale. Key 1 gives the sound",
    "  'doh', key 2 gives 'Ray', key 3 'Me', then 'Fa', 'So' and 'La', up to 'Tee'",
    "  on key 7; key 8 gives 'doh' once more.",
    "",
    "  Here is how to change the speed and the octave of the notes.",
    "  ",
    " ",
    "",
};
constexpr std::array<const char*, 11> kPage2{
    "  ADJUSTING THE NOTE SPEED SETTING:-",
    "  Press S and a speed prompt comes up in the right-hand corner of the screen.",
    "  You can choose a speed from 1 to 6, where 1 is the fastest speed and 6 the",
    "  slowest.",
    "  Type the number of the speed you want and enter it with the Enter key.",
    "",
    "  ",
    "   ",
    "  ",
    "  ",
    "  ",
};
constexpr std::array<const char*, 12> kPage3{
    "",
    "  ADJUSTING THE OCTAVE SETTING:-",
    "",
    "  An octave is a set of 8 notes which together make up a scale.",
    "  Press O and an octave prompt comes up in the right-hand corner.",
    "  You can choose an octave from 1 (the lowest) to 4 (the highest).",
    "  Type the number of the octave you want and enter it with the Enter key.",
    "",
    "",
    "",
    "",
    "",
};
constexpr std::array<const char*, 12> kPage4{
    "",
    "  PLAYING MUSIC:-",
    "  You can play tunes at once with the keys 1 to 8. For those of you who are",
    "  not very musical the program holds a small music tutor, with tunes ready",
    "  to play.",
    "",
    "  Press P and the screen changes to show a box of songs.",
    "  Press P again and a simple tune appears, together with the octave and the",
    "  speed recommended for it (you may vary them as you please).",
    "  Play the tune by pressing the numbers shown, in the order in which they",
    "  are shown.",
    "  Further presses of P show the other tunes.",
};
constexpr std::array<const char*, 12> kPage5{
    "", "", "", "",
    "                    HAVE FUN         ",
    "", "", "", "", "", "", "",
};

// A line left out of a page's initialiser would be a null pointer.
template <std::size_t N>
constexpr bool complete(const std::array<const char*, N>& lines) {
    for (const char* line : lines) {
        if (line == nullptr) return false;
    }
    return true;
}
static_assert(complete(kPage1) && complete(kPage2) && complete(kPage3) && complete(kPage4) &&
              complete(kPage5));

template <std::size_t N>
void show_page(const std::array<const char*, N>& lines) {
    for (const char* line : lines) con::write_text(line);
    con::wait_key_or_timeout(0);   // any key turns the page and stays unread
}

struct SongPage {
    const char* title;
    const char* settings;
    int s_col, o_col;          // the red S and O over the settings line
    std::array<const char*, 4> tune;   // nullptr: the row stays blank
};

constexpr std::array<SongPage, 4> kSongs{{
    {"   Twinkle Twinkle Little Star", "  (SPEED 3  OCTAVE 4)", 44, 53,
     {" 1,1,5,5,6,6,5,4,4,3,3,2,2,1", " 5,5,4,4,3,3,2", " 5,5,4,4,3,3,2",
      " 1,1,5,5,6,6,5,4,4,3,3,2,2,1"}},
    {"  London Bridge is falling down", "  (SPEED 6,  OCTAVE 2)", 44, 54,
     {" 5,6,5,4,3,4,5,2,3,4,3,4,5", " 5,6,5,4,3,4,5", " 2,5,3,1", nullptr}},
    {"        Oh Sussanah", " (Speed 2, Octave 3)", 43, 52,
     {" 1,2,3,5,5,6,5,3,1,2,3,3,2,1,2", " 1,2,3,5,5,6,5,3,1,2,3,3,2,2,1",
      " 4,4,6,6,6,5,5,3,1,2,", " 1,2,3,5,5,6,5,3,1,2,3,3,2,2,1"}},
    {"  Frere Jacques (Brother Jack)", " (Speed 3, Octave 4)", 43, 52,
     {" 1,2,3,1,1,2,3,1,3,4,5,3,4,5", " 5,6,5,4,3,1,5,6,5,4,3,1", " 1,5,1,1,5,1",
      nullptr}},
}};

void draw_guide() {
    con::set_colours(7, 0);
    put(4, 41, "          INSTRUCTIONS");
    put(6, 41, " The following are tunes you can");
    put(7, 41, " play. To play a tune press the");
    put(8, 41, " numbers on your keyboard as ");
    put(9, 41, " Indicated. (recommended octave,");
    put(10, 41, " and speed settings are shown   ");
    put(11, 41, " in brackets).");
}

void draw_song(const SongPage& song) {
    con::set_colours(6, 0);
    put(4, 41, song.title);
    con::set_colours(7, 0);
    put(6, 41, song.settings);
    for (int i = 0; i < 4; ++i) {
        if (song.tune[i] != nullptr) put(8 + i, 41, song.tune[i]);
    }
    // The keys that change the settings, in red over their words.
    con::set_colours(4, 0);
    put(6, song.s_col, "S");
    put(6, song.o_col, "O");
}

}  // namespace

void show_help_pages() {
    con::set_colours(14, 1);
    con::clear_screen();
    put(10, 10, "Instructions :-");

    con::set_colours(14, 4);
    const std::string blank_line = side_line(69);
    put(3, 4, top_edge(69));
    put(4, 4, blank_line);
    put(5, 4, con::cp437(" ║                          MUSIC ZIMBALO                              ║ "));
    put(6, 4, con::cp437(" ║                           VERSION 1.0                               ║ "));
    put(7, 4, blank_line);
    put(8, 4, bottom_edge(69));

    // The line break on row 24 scrolls the whole picture up one row, which
    // leaves "Instructions :-" on row 9, above the text region.
    con::set_colours(14, 1);
    put(24, 5, "Press Spacebar to continue");

    con::set_colours(15, 1);
    con::set_scroll_region(10, 22);
    show_page(kPage1);
    show_page(kPage2);
    show_page(kPage3);
    show_page(kPage4);
    show_page(kPage5);
    con::set_scroll_region(1, 24);
}

void draw_song_box() {
    con::set_colours(7, 1);
    // The rest of the top edge and the right edge are the key help box's.
    put(2, 38, " " + std::string(1, kTopLeft) + repeat(kHorizontal, 18));
    const std::string side = " " + std::string(1, kVertical) + " ";
    for (int row = 3; row <= 14; ++row) put(row, 38, side);
    put(15, 38, " " + std::string(1, kBottomLeft) + repeat(kHorizontal, 35) + kBottomRight);
    const std::string shade(1, kShade);
    for (int col = 38; col <= 76; ++col) put(16, col, shade);
    // The top of a small box under the song box, where the prompts appear.
    put(17, 51, top_edge(22));

    con::set_colours(7, 0);
    const std::string blank = repeat(' ', 33);
    for (int row = 3; row <= 14; ++row) put(row, 41, blank);
}

void show_song_page(std::int16_t& page_counter) {
    ++page_counter;
    draw_song_box();
    con::set_colours(4, 0);
    put(13, 41, "     (Press P for next Page)");
    put(14, 41, "    (Press M for main screen)");
    if (page_counter == 1) {
        draw_guide();
    } else if (page_counter >= 2 && page_counter <= 5) {
        draw_song(kSongs[static_cast<std::size_t>(page_counter - 2)]);
    } else {
        page_counter = 0;   // the empty box; the guide comes next
    }
}

void restore_main_screen() {
    draw_key_help_box();
    con::set_colours(7, 1);
    const std::string shade = repeat(kShade, 13);
    for (int row = 2; row <= 15; ++row) put(row, 38, shade);
    draw_title_panel();
}

}  // namespace melodeck
