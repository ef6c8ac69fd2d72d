/*
 * Draws the title and menu screen, hands the chosen chapter on, and starts over once that chapter
 * is left. State passes through shared globals: MENU's choice is read from MC and copied to CC
 * before CHECKFILE runs. The last menu entry leaves through EXITPROC, which does not return.
 */
#include "reader/vermo.h"

#include "console/console.h"
#include "reader/config.h"
#include "reader/menumake.h"
#include "reader/music.h"
#include "reader/viewer.h"

namespace vermo {

namespace {

void write_at(int row, int col, std::string_view text) {
    con::move_cursor(row, col);
    con::write_text(text, false);
}

// The frame around the two instruction lines, rows 21-24, columns 3-39.
void instruction_frame() {
    Bounded<37> top, bottom;
    top.append('\xC9');
    bottom.append('\xC8');
    // 35 bars and two corners fill the 37 columns.
    for (int i = 0; i < 35; ++i) {
        top.append('\xCD');
        bottom.append('\xCD');
    }
    top.append('\xBB');
    bottom.append('\xBC');
    write_at(21, 3, top);
    for (int row = 22; row <= 23; ++row) {
        write_at(row, 3, "\xBA");
        write_at(row, 39, "\xBA");
    }
    write_at(24, 3, bottom);
}

}  // namespace

// A width of 35 gives column 42, 36 gives 41.
int menu_left() { return MAXLENGTH <= 35 ? 40 + (40 - MAXLENGTH) / 2 : 77 - MAXLENGTH; }

void MAINMENU() {
    WHOLEWINDOW();
    con::clear_screen();
    instruction_frame();
    write_at(22, 5, "Use arrow keys to select chapter,");
    write_at(23, 5, "  then press the [Enter] key.");

    WHOLEBOX((40 - TITLELENGTH) / 2, 3, TITLELENGTH, 7);
    for (int k = 1; k <= 5; ++k) write_at(k + 1, 2, TITLESTR[k]);

    PLACE = TOTAL < 20 ? 3 : 2;
    MENU(menu_left(), PLACE, MAXLENGTH, TOTAL);
    if (MC == TOTAL) EXITPROC();
    CC = MC;
    CHECKFILE();
    INFILE.close();
}

void EXITPROC(int code) {
    INFILE.close();
    SOUNDDOWN();
    // The viewer leaves rows 1-24 as the window; without this, row 25 would escape the clearing.
    set_window(1, 1, 80, 25);
    con::set_colours(15, 0);
    con::clear_screen();
    con::end_program(code);
}

}  // namespace vermo

void vermo_main() {
    using namespace vermo;
    con::printer_open();   // a printer that is not there fails its jobs, told then
    MAINTEXT = 0;
    MAINBACK = 15;
    WINTEXT = 15;
    WINBACK = 1;
    BORDER = 10;
    MUSICON = true;
    MC = 1;
    U = kNoKey;
    GETCFG();
    ADDCFG();
    SOUNDUP();
    for (;;) {
        FIRSTTIME = true;
        MAINMENU();
        DISCARDKEYS();
        // Must follow DISCARDKEYS, which may set U; a leftover 27 would end DISPLAY's loop at
        // once.
        U = kNoKey;
    }
}
