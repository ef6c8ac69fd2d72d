#include "reader/music.h"

#include "console/console.h"
#include "console/sound.h"

namespace vermo {

namespace {

// 100·n Hz for each n from `from` to `to` (either direction), `ms` each.
void sweep(int from, int to, long ms) {
    const int step = from <= to ? 1 : -1;
    for (int n = from;; n += step) {
        con::tone_on(static_cast<unsigned>(100 * n));
        con::delay_ms(ms);
        if (n == to) break;
    }
}

}  // namespace

void PINK() {
    if (!MUSICON) return;
    for (unsigned hz = 300; hz <= 3000; hz += 300) con::tone_on(hz);
    con::delay_ms(3);
    con::tone_on(50);
    con::delay_ms(20);
    con::tone_off();
}

void TWINKLE() {
    if (!MUSICON) return;
    con::tone_on(1000);
    con::delay_ms(80);
    con::tone_on(2000);
    con::delay_ms(80);
    con::tone_on(4000);
    con::delay_ms(80);
    con::tone_off();
}

// The rise lingers 5 ms on its lowest nine steps, the fall only 2 ms.
void SOUNDUP() {
    if (!MUSICON) return;
    sweep(1, 9, 5);
    sweep(10, 20, 3);
    sweep(21, 50, 2);
    sweep(51, 60, 3);
    con::tone_off();
}

void SOUNDDOWN() {
    if (!MUSICON) return;
    sweep(60, 51, 3);
    sweep(50, 21, 2);
    sweep(20, 10, 3);
    sweep(9, 1, 2);
    con::tone_off();
}

}  // namespace vermo
