#include "reader/vermo.h"

#include "console/console.h"
#include "console/screen/unicode_text.h"
#include "reader/config.h"
#include "reader/menumake.h"
#include "reader/music.h"
#include "reader/opening.h"
#include "reader/titles.h"
#include "reader/viewer.h"

namespace vermo {

// A width of 35 gives column 42, 36 gives 41.
int menu_left() { return MAXLENGTH <= 35 ? 40 + (40 - MAXLENGTH) / 2 : 77 - MAXLENGTH; }

void MAINMENU() {
    WHOLEWINDOW();
    con::clear_screen();
    draw_frame(21, 3, 24, 39);   // around the two instruction lines
    write_at(22, 5, "Use arrow keys to select chapter,");
    write_at(23, 5, "  then press the [Enter] key.");

    WHOLEBOX((40 - TITLELENGTH) / 2, 3, TITLELENGTH, 7);
    for (int k = 1; k <= 5; ++k) write_titled(k + 1, 2, TITLESTR[k], TITLETEXT[k]);

    if (!model_book()) {
        PLACE = TOTAL < 20 ? 3 : 2;
        MENU(menu_left(), PLACE, MAXLENGTH, TOTAL);
        if (MC == TOTAL) EXITPROC();
        CC = MC;
        CHECKFILE();
        INFILE.close();
        return;
    }
    // A book of the model: its menu in pages, turned in place.
    for (;;) {
        PAGEBOX();
        PLACE = TOTAL < 20 ? 3 : 2;
        MENU(menu_left(), PLACE, MAXLENGTH, TOTAL, page_count() > 1);
        if (PAGETURN == 0) break;
        SHOWPAGE(current_page() + PAGETURN);
        // The right half again, for a page of another length.
        WHOLEWINDOW();
        set_window(41, 1, 80, 25);
        con::clear_screen();
        set_window(1, 1, 80, 25);
    }
    if (MC == TOTAL) EXITPROC();
    OPENCHAPTER();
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
    // UTF-8 books in every script where the host draws them, unless the
    // reader asks for the PC's look.
    con::set_text_cells_shown(con::host_draws_unicode() && !con::pc_look_requested());
    MAINTEXT = 0;
    MAINBACK = 15;
    WINTEXT = 15;
    WINBACK = 1;
    BORDER = 10;
    MUSICON = true;
    MC = 1;
    U = kNoKey;
    OPENBOOK();
    SOUNDUP();
    for (;;) {
        FIRSTTIME = true;
        MAINMENU();
        DISCARDKEYS();
        U = kNoKey;
    }
}
