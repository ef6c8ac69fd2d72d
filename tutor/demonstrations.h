#pragma once
// Chord demonstrations over the review charts (G at row 8 column 4, C at
// column 17, D at column 30; markers on row 15) and the two tone sweeps.
namespace tutor {

// The review screen's charts: G, C and D side by side at row 8, columns 4,
// 17 and 30, in black on cyan.
void draw_review_charts();
// Asks for a chord until a space comes, playing G, C or D with the given
// demonstration each time; the screen border is left cyan.
void play_chords_on_request(void (*g)(), void (*c)(), void (*d)());

// Strums: a "*" under each string as its note begins.
void strum_g();
void strum_c();
void strum_d();   // names no tempo or length: plays in the state left before
// Finger-picking: T, X, Y, Z walking under the plucked strings.
void pick_g();
void pick_c();
void pick_d();

// Where a picking pattern's markers stand on its row: under the thumb's
// string and the strings of the first, second and third finger.
struct PickColumns {
    int thumb, first, second, third;
};
// The five finger notes of a picking pattern, once the thumb's note has
// begun and its "T" stands on `row`: the marker walks X, Y, Z, Y, X with the
// notes, each drawn as its note begins, in the current colours.
void pick_fingers(int row, const char* const (&music)[5], const PickColumns& at);

// A tone every 25 Hz from start up to end (every 50 Hz from start down to
// end), each numerator / f clock ticks long.
void sweep_up(int start_hz, int end_hz, int numerator);
void sweep_down(int start_hz, int end_hz, int numerator);

}  // namespace tutor
