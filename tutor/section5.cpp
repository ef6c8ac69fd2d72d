/*
 * Performs the backing of a song bar by bar, with introduction pages before it and closing pages
 * after. play_song walks the kSong table; each line writes its chord and words, if it has any, and
 * calls its bar function, which hands a SongBar to play_bar. The BarEnd from play_bar travels back
 * to play_song, which stops at the first Abandon. draw_song_screen has to run before play_song,
 * because the table's opening lines rely on the G it has already put in the chord row.
 */
#include "tutor/section5.h"

#include <string>

#include "console/console.h"
#include "console/sound.h"
#include "tutor/charts.h"
#include "tutor/demonstrations.h"
#include "tutor/furniture.h"
#include "tutor/sections.h"

namespace tutor {
namespace {

constexpr int kMarkerRow = 10;
constexpr int kBoxCol = 20;   // the words box, the marker row and the B line
constexpr int kChordRow = 13;
constexpr int kWordsRow = 14;

// A bar: the picking pattern of its chord under that chord's chart, and how
// much of the marker row its first note clears.
struct SongBar {
    const char* thumb_note;
    const char* finger_notes[5];
    // Counted from column 20. Each value must reach column 60, the rightmost mark of the three
    // bars, so that a change of chord leaves no letter behind: the 41 of the D bar cover 20 to 60
    // exactly.
    int blanks;
    PickColumns at;
};

// The columns follow from where each chart stands: the C chart starts at 35, so its thumb is at 35
// + 2 and its fingers at 35 + 6, 8 and 10. Moving a chart in draw_song_screen means moving these
// too.
constexpr SongBar kBarG{"mfT60l15o0g", {"o1g", "o1b", "o2g", " o1b ", "o1g"}, 42, {20, 26, 28, 30}};
constexpr SongBar kBarC{"mfT60l15o1c", {"o1g", "o2c", "o2e", " o2c ", "o1g"}, 45, {37, 41, 43, 45}};
// Unlike pick_d, the song's D bar has the thumb on D of octave 1.
constexpr SongBar kBarD{"mfT60l15o1d", {"o1a", "o2d", "o2f+", "o2d", "o1a"}, 41, {54, 56, 58, 60}};

// Wipes the row only after starting the thumb note, so the marks of the bar before stay until the
// new one begins. The colours are set per bar because play_song switches to those of the words box
// between lines.
BarEnd play_bar(const SongBar& bar) {
    con::set_colours(15, 1);
    con::play_music(bar.thumb_note);
    write_at(kMarkerRow, kBoxCol, std::string(static_cast<std::size_t>(bar.blanks), ' '));
    write_at(kMarkerRow, bar.at.thumb, "T");
    pick_fingers(kMarkerRow, bar.finger_notes, bar.at);
    // The one look at the keyboard in a bar, while its sixth note sounds;
    // any other key is dropped, so keys typed ahead cost a bar each.
    const con::KeyCode key = con::poll_key();
    return key.is_char() && (key.code == 'B' || key.code == 'b') ? BarEnd::Abandon : BarEnd::GoOn;
}

// A line of the song: its chord line and words (nullptr: left as they are),
// and its bars, all on one chord.
struct SongLine {
    const char* chord_line;
    const char* words_line;
    BarEnd (*bar)();
    int bars;
};

const char* const kLineG = "    G                              ";
const char* const kLineC = "    C                              ";
const char* const kLineD = "    D                              ";

// The bars add up to 51: eleven lines of 4, then 2, 2 and 3. A null chord line needs the right
// chord already on show, as in the first three lines, which keep the opening G. Text is padded
// with blanks so that a short line wipes a longer one before it.
const SongLine kSong[] = {
    {nullptr, nullptr, song_bar_g, 4},   // an introduction without words
    {nullptr, "    Silent night                   ", song_bar_g, 4},
    {nullptr, "    Holy night                     ", song_bar_g, 4},
    {kLineD, "    All is calm                    ", song_bar_d, 4},
    {kLineG, "    All is bright                  ", song_bar_g, 4},
    {kLineC, "    Round young virgin             ", song_bar_c, 4},
    {kLineG, "    Mother and child               ", song_bar_g, 4},
    {kLineC, "    Holy infant so                 ", song_bar_c, 4},
    {kLineG, "    Tender and mild                ", song_bar_g, 4},
    {kLineD, "    Sleep in heavenly              ", song_bar_d, 4},
    {kLineG, "    Peace..........                ", song_bar_g, 4},
    {kLineG, "    Sleep in                       ", song_bar_g, 2},
    {kLineD, "    Heavenly                       ", song_bar_d, 2},
    {kLineG, "    Peace...                       ", song_bar_g, 3},
};

// Differs from the show_introduction of tutor.h by taking no argument, which is what selects it in
// run_section5. False means the menu was chosen at one of the prompts.
bool show_introduction() {
    con::set_colours(14, 3);
    con::clear_screen();
    draw_text_panel();
    write_at(4, 47, "        SECTION 5          ");
    write_at(5, 47, "      A SIMPLE SONG        ");
    if (step_prompt_or_menu() == StepChoice::Menu) return false;

    con::set_colours(14, 1);
    panel_lines(7, {"This section brings",
                    "together all that you have",
                    "learned so far.",
                    "                          "});
    if (step_prompt_or_menu() == StepChoice::Menu) return false;

    con::set_colours(14, 1);
    panel_lines(11, {"You will now hear a simple",
                     "song, played with the three",
                     "chords and the finger",
                     "picking style you know."});
    if (step_prompt_or_menu() == StepChoice::Menu) return false;

    draw_text_panel();
    write_at(4, 47, "The song is the Christmas  ");
    write_at(5, 47, "Carol called SILENT NIGHT. ");
    if (step_prompt_or_menu() == StepChoice::Menu) return false;

    con::set_colours(14, 1);
    panel_lines(7, {"Play along with the",
                    "computer, and sing the",
                    "tune as you go, since the",
                    "backing is all that the",
                    "computer plays. Listen",
                    "first, then join in when",
                    "you feel ready."});
    // Rewrites one word of the list above in other colours. The fourth line is on row 7 + 3 = 10
    // and starts with that word, so rewording the list means adjusting this too.
    con::set_colours(30, 1);
    write_at(10, 47, "backing");
    return step_prompt_or_menu() == StepChoice::Continue;
}

bool show_closing(const std::string& greeting_name) {
    con::set_colours(14, 3);
    con::clear_screen();
    draw_text_panel();
    write_at(4, 47, " And that completes this   ");
    write_at(5, 47, " section ", false);
    con::write_text(greeting_name, false);
    con::write_text(".");
    if (step_prompt_or_menu() == StepChoice::Menu) return false;

    con::set_colours(14, 1);
    panel_lines(7, {"There are no questions for",
                    "this section: instead you",
                    "will have to practise the",
                    "song on your guitar until",
                    "you can play it along."});
    return step_prompt_or_menu() == StepChoice::Continue;
}

}  // namespace

BarEnd song_bar_g() { return play_bar(kBarG); }
BarEnd song_bar_c() { return play_bar(kBarC); }
BarEnd song_bar_d() { return play_bar(kBarD); }

void draw_song_screen() {
    con::set_colours(15, 1, 1);
    con::clear_screen();
    write_at(23, kBoxCol, "(PRESS B AT ANY TIME TO ABANDON SONG)");
    draw_chord_grid(3, 20);
    draw_chord_grid(3, 35);
    draw_chord_grid(3, 50);
    draw_g_major(3, 20);
    draw_c_major(3, 35);
    draw_d_major(3, 50);

    const std::string blanks(35, ' ');
    con::set_colours(15, 4);
    write_at(12, kBoxCol, blanks);
    write_at(kChordRow, kBoxCol, kLineG);
    write_at(kWordsRow, kBoxCol, blanks);
    write_at(15, kBoxCol, blanks);
    // Shadow of the box, which fills rows 12 to 15 and columns 20 to 54. Shifted one row down and
    // two columns right, it shows on row 16 from 22 to 56 and in columns 55 and 56 beside rows 13
    // to 15.
    con::set_colours(0, 0);
    write_at(16, 22, blanks);
    for (int row = 13; row <= 15; ++row) write_at(row, 55, "  ");
}

bool play_song() {
    for (const SongLine& line : kSong) {
        // The bars played since the last line set the marker row's colours, so the box needs its
        // own again before it is written to.
        if (line.chord_line || line.words_line) con::set_colours(15, 4);
        if (line.chord_line) write_at(kChordRow, kBoxCol, line.chord_line);
        if (line.words_line) write_at(kWordsRow, kBoxCol, line.words_line);
        for (int i = 0; i < line.bars; ++i)
            if (line.bar() == BarEnd::Abandon) return false;
    }
    // Reached only when no bar was abandoned. The last note is marked in the thumb column of the G
    // bar, once the row has been blanked.
    con::play_music("mfT60l18o0g");
    write_at(kMarkerRow, kBoxCol, std::string(42, ' '));
    write_at(kMarkerRow, kBoxCol, "T");
    return true;
}

void perform_song() {
    do {
        draw_song_screen();
        // The result is not needed here: a finished song and an abandoned one both lead to the
        // same repeat prompt.
        play_song();
        // In the colours the last bar left.
        write_at(23, kBoxCol, std::string(37, ' '));
    } while (step_prompt_or_repeat() == StepChoice::Repeat);
}

void run_section5(SectionMark& mark, const std::string& greeting_name) {
    mark = SectionMark::Visited;
    if (!show_introduction()) return;
    perform_song();
    show_closing(greeting_name);
}

}  // namespace tutor
