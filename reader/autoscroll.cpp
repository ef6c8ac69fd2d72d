// Autoscroll: the page moves up a line at a time by itself, at one of nine
// speeds, until a key other than a digit 1-9 is pressed.
#include "console/console.h"
#include "reader/menumake.h"
#include "reader/music.h"
#include "reader/printing.h"
#include "reader/viewer.h"

namespace vermo {

std::int16_t AMOUNT = 0;

namespace {

// The wait slice of each digit 1-9: a line takes ten of them.
constexpr std::int16_t kSlices[9] = {500, 250, 120, 60, 30, 15, 8, 4, 2};

}  // namespace

void AUTOMATIC() {
    while (U >= '1' && U <= '9') {
        AMOUNT = kSlices[U - '1'];
        AUTO2();
    }
    U = kNoKey;
}

void AUTO2() {
    while (!con::key_pressed()) {
        ++DC;
        if (DC > 375) {
            WAIT();
            GETMORE();
            MENUBAR();
        }
        PINK();
        DOSOMETHING();
        // At the chapter's end every further step draws this page again:
        // silent, the wait is for the key alone; clicking, for the key or
        // the next click, in one wait instead of ten.
        if (!MORE && DC == LIMIT) {
            con::wait_key_or_timeout(MUSICON ? 10 * AMOUNT / 1000.0 : 0);
            if (!MUSICON || con::key_pressed()) return;
            continue;
        }
        for (int i = 0; i < 10; ++i) {
            con::delay_ms(AMOUNT);
            // AUTOMATIC sets the same speed again and the key is read then.
            if (con::key_pressed()) return;
        }
    }
    U = upcase(con::read_key());
    if (U == 0) U = upcase(con::read_key());
}

}  // namespace vermo
