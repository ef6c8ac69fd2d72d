#pragma once
// The music macro notation: the settings that carry over from one string to
// the next, the pitch and duration rules, and a reader that takes a string
// one command at a time and turns its notes and rests into queue entries.
#include <array>
#include <cstdint>
#include <string_view>

#include "console/sound/queue.h"

namespace con::sound {

enum class Articulation { Normal, Legato, Staccato };
enum class PlayMode { Foreground, Background };

struct MusicState {
    int tempo = 120;        // 32-255 quarter notes a minute
    int length = 4;         // 1-64: 1 whole, 4 quarter
    int octave = 4;         // 0-6
    Articulation articulation = Articulation::Normal;
    PlayMode mode = PlayMode::Foreground;
};

using MusicString = std::string_view;

// Semitone `step` (0 = C .. 11 = B) of `octave` (0-6), in whole hertz.
unsigned pitch_hz(int octave, int step);
// floor(96000 / (tempo * length)) duration units.
unsigned base_units(int tempo, int length);
// u + floor(u / 2) sound ticks, at most 65535.
std::uint16_t units_to_ticks(std::uint32_t units);

// What one command of a string gave.
struct MusicCommand {
    enum class Kind { End, Done, Error } kind = Kind::End;
    std::array<SoundEntry, 2> entries{};   // a tone and its silence, or a rest
    int count = 0;
};

// Reads a string from left to right.  Each next() takes one command, applies
// what it sets to the state at once and hands back the entries it makes; a
// setting never makes an entry, so the caller may queue the entries of a
// command one by one, waiting for room between them.
class MusicReader {
public:
    MusicReader(MusicString text, MusicState& state) : text_(text), state_(state) {}
    MusicCommand next();

private:
    void skip_blanks();
    int peek();                      // upper case; -1 at the end
    // A run of digits (blanks between them ignored).  False when the value
    // does not fit in 16 bits; *present tells whether there was a digit.
    bool number(unsigned* value, bool* present);
    void dots(int* count);
    MusicCommand sound(unsigned hz, int length, bool is_rest);

    MusicString text_;
    std::size_t pos_ = 0;
    MusicState& state_;
};

}  // namespace con::sound
