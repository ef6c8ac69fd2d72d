#pragma once
// Music strings and tones, through the one sound queue and its player.
#include <cstdint>
#include <string_view>

namespace con {

void play_music(std::string_view music);            // a music macro string
void play_tone(int frequency_hz, float duration_ticks);
void tone_on(unsigned frequency_hz);                // the generator directly
void tone_off();

}  // namespace con
