// The title screen, the instructions question and the first settings.
#include "console/sound.h"
#include "instrument/instrument.h"

void melodeck_main() { melodeck::run_instrument(); }

namespace melodeck {

void draw_logo_box(int row, int col) {
    put(row, col, top_edge(15, 18));
    put(row + 1, col, con::cp437(" ║ D A L M O R S ║ ▒▒ Entertainment "));
    put(row + 2, col, con::cp437(" ╚═══════════════╝ ▒▒   Software    "));
    put(row + 3, col, repeat(' ', 2) + repeat(kMedium, 19) + repeat(' ', 15));
}

void run_instrument() {
    con::set_colours(7, 0);
    con::clear_screen();
    draw_logo_box(3, 24);
    put(8, 28, "   PRESENT");
    put(10, 28, "MUSIC ZIMBALO");

    // The question is written again at every poll; any key but Y goes on.
    for (;;) {
        put(13, 20, "Do you Want Instructions ? (Y/N)");
        const con::KeyCode k = con::poll_key();
        if (k.is('Y') || k.is('y')) {
            show_help_pages();
            break;
        }
        if (!k.empty()) break;
    }

    draw_main_screen();
    con::play_music("l8 c");   // length 8 for the whole run; C of octave 4
    set_octave(1);
    set_speed(1);
    run_play_loop();
}

}  // namespace melodeck
