#pragma once
// Section 5: the backing of a song, bar by bar on G, C and D in the
// finger-picking style, on a screen of three charts and a box of words.

namespace tutor {

// How a bar ended: the user asked to abandon the song (B), or it goes on.
enum class BarEnd { GoOn, Abandon };

// One bar on the song screen: six notes with the marker walking on row 10,
// then one look at the keyboard.
BarEnd song_bar_g();
BarEnd song_bar_c();
BarEnd song_bar_d();

// The song screen, drawn afresh for every performance.
void draw_song_screen();
// All 51 bars line by line, and the final bass note unless a bar was
// abandoned.  True when the song was played to its end.
bool play_song();
// The song screen and the song, then the repeat prompt; again on R.
void perform_song();

}  // namespace tutor
