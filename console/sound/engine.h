#pragma once
// The sound queue's entries for the console's music routines: a music
// string or a tone queued as the PC's player takes them.  False on an
// illegal call, with the generator already silent and the queue gone; the
// console reports it (sound.h's play_music and play_tone).
#include <string_view>

namespace con::sound {

bool queue_music(std::string_view music);
bool queue_tone(int frequency_hz, float duration_ticks);

}  // namespace con::sound
