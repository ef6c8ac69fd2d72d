#include "tutor/demonstrations.h"

#include <initializer_list>
#include <string>

#include "console/console.h"
#include "console/sound.h"
#include "tutor/charts.h"
#include "tutor/furniture.h"

namespace tutor {
namespace {

constexpr int kMarkerRow = 15;

// Rewrites the chord over its review chart and clears the marker row under
// all three charts, in the markers' black on cyan.
void begin_demonstration(void (*draw_chord)(int, int), int chart_col) {
    draw_chord(8, chart_col);
    con::set_colours(0, 3);
    write_at(kMarkerRow, 4, std::string(41, ' '));
}

void marker(int col, const char* text) { write_at(kMarkerRow, col, text); }

// Each strum step sounds one string; its star is drawn once play_music has
// returned, that is as the note begins to sound.
struct StrumStep {
    const char* music;
    int col;
};

void strum(void (*draw_chord)(int, int), int chart_col, std::initializer_list<StrumStep> steps) {
    begin_demonstration(draw_chord, chart_col);
    for (const StrumStep& s : steps) {
        con::play_music(s.music);
        marker(s.col, "*");
    }
}

// Thumb, first, second, third, second, first finger: one marker walks with
// the notes.
void pick(void (*draw_chord)(int, int), int chart_col, const char* const (&music)[6],
          const PickColumns& at) {
    begin_demonstration(draw_chord, chart_col);
    con::play_music(music[0]);
    marker(at.thumb, "T");
    const char* const fingers[5] = {music[1], music[2], music[3], music[4], music[5]};
    pick_fingers(kMarkerRow, fingers, at);
}

}  // namespace

void draw_review_charts() {
    con::set_colours(0, 3);
    draw_chord_grid(8, 4);
    draw_chord_grid(8, 17);
    draw_chord_grid(8, 30);
    draw_g_major(8, 4);
    draw_c_major(8, 17);
    draw_d_major(8, 30);
}

void play_chords_on_request(void (*g)(), void (*c)(), void (*d)()) {
    for (;;) {
        switch (chord_sound_prompt()) {
            case StepChoice::ChordG: g(); break;
            case StepChoice::ChordC: c(); break;
            case StepChoice::ChordD: d(); break;
            default: return;
        }
    }
}

void pick_fingers(int row, const char* const (&music)[5], const PickColumns& at) {
    // On the way back the new marker goes first and the old one is blanked
    // after it.
    con::play_music(music[0]);
    write_at(row, at.thumb, " ");
    write_at(row, at.first, "X");
    con::play_music(music[1]);
    write_at(row, at.first, " ");
    write_at(row, at.second, "Y");
    con::play_music(music[2]);
    write_at(row, at.second, " ");
    write_at(row, at.third, "Z");
    con::play_music(music[3]);
    write_at(row, at.second, "Y");
    write_at(row, at.third, " ");
    con::play_music(music[4]);
    write_at(row, at.first, "X");
    write_at(row, at.second, " ");
}

void strum_g() {
    strum(draw_g_major, 4,
          {{"mfT60l8o0g", 4}, {"o0b", 6}, {"o1d", 8}, {"o1g", 10}, {"o1b", 12}, {"o2g", 14}});
}

void strum_c() {
    strum(draw_c_major, 17, {{"mfT60l8o1c", 19}, {"e", 21}, {"g", 23}, {"o2c", 25}, {"e", 27}});
}

void strum_d() {
    strum(draw_d_major, 30, {{"o0a", 32}, {"o1d", 34}, {"a", 36}, {"o2d", 38}, {"f+", 40}});
}

void pick_g() {
    static const char* const music[6] = {"mfT60l15o0g", "o1g", "o1b", "o2g", " o1b ", "o1g"};
    pick(draw_g_major, 4, music, {4, 10, 12, 14});
}

void pick_c() {
    static const char* const music[6] = {"mfT60l15o1c", "o1g", "o2c", "o2e", " o2c ", "o1g"};
    pick(draw_c_major, 17, music, {19, 23, 25, 27});
}

void pick_d() {
    // The thumb plays A of octave 0 while its marker stands under string 4.
    static const char* const music[6] = {"mfT60l15o0a", "o1a", "o2d", "o2f+", "o2d", "o1a"};
    pick(draw_d_major, 30, music, {34, 36, 38, 40});
}

void sweep_up(int start_hz, int end_hz, int numerator) {
    for (int f = start_hz; f <= end_hz; f += 25)
        con::play_tone(f, static_cast<float>(numerator) / static_cast<float>(f));
}

void sweep_down(int start_hz, int end_hz, int numerator) {
    for (int f = start_hz; f >= end_hz; f -= 50)
        con::play_tone(f, static_cast<float>(numerator) / static_cast<float>(f));
}

}  // namespace tutor
