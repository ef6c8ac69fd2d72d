// Octave 1-4 and speed 1-6: each is a short music string that changes the
// music state and sounds one C, and a red bar of 2 x value blocks.
#include "console/sound.h"
#include "instrument/instrument.h"

namespace melodeck {
namespace {

void show_bar(int row, int value) {
    con::set_colours(4, 0);
    con::move_cursor(row, 14);
    con::write_text(repeat(kBlock, 2 * value) + repeat(' ', 19 - 2 * value));
}

// A reply of two or more characters can match no value: the reset sets both
// settings to 1 and the caller only wipes its prompt.
std::string read_reply(std::string_view prompt) {
    put(19, 54, " PRESS ENTER");
    con::move_cursor(18, 54);
    std::string reply = con::read_line(prompt, true, true);
    if (reply.size() > 1) reset_to_minimum_settings();
    return reply;
}

void wipe_prompt(int width) {
    const std::string blank = repeat(' ', width);
    put(18, 54, blank);
    put(19, 54, blank);
}

}  // namespace

void show_octave_bar(int n) { show_bar(13, n); }
void show_speed_bar(int s) { show_bar(3, s); }

void set_octave(int n) {
    show_octave_bar(n);
    const std::string music = "o" + std::to_string(n) + " c";
    con::play_music(music);
}

void set_speed(int s) {
    show_speed_bar(s);
    const std::string music = "t" + std::to_string(220 - 20 * s) + " c";
    con::play_music(music);
}

void ask_octave() {
    const std::string reply = read_reply(" Select octave ");
    for (int n = 1; n <= 4; ++n) {
        if (reply == std::to_string(n)) {
            set_octave(n);
            break;
        }
    }
    wipe_prompt(20);
}

void ask_speed() {
    con::set_colours(4, 0);
    const std::string reply = read_reply(" Select speed ");
    for (int s = 6; s >= 1; --s) {
        if (reply == std::to_string(s)) {
            set_speed(s);
            break;
        }
    }
    wipe_prompt(18);
}

}  // namespace melodeck
