#pragma once
// Chord demonstrations over the review charts (G at row 8 column 4, C at
// column 17, D at column 30; markers on row 15) and the two tone sweeps.
namespace tutor {

// Strums: a "*" under each string as its note begins.
void strum_g();
void strum_c();
void strum_d();   // names no tempo or length: plays in the state left before
// Finger-picking: T, X, Y, Z walking under the plucked strings.
void pick_g();
void pick_c();
void pick_d();

// A tone every 25 Hz from start up to end (every 50 Hz from start down to
// end), each numerator / f clock ticks long.
void sweep_up(int start_hz, int end_hz, int numerator);
void sweep_down(int start_hz, int end_hz, int numerator);

}  // namespace tutor
