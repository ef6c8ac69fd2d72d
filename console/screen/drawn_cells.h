#pragma once
// What a host last drew of the screen, and the cells it must draw again to
// match the TextScreen: the cells that changed, and the blinking ones when
// the blink has flipped.  Blinking is the hosts' own (many terminals and the
// Windows console have no blink attribute): a blinking cell shows its
// character while the phase is on and a blank while it is off.
#include "console/clock/time.h"
#include "console/screen/text_screen.h"

namespace con {

// Blinking cells show their character now (the blink's phase at `now`).
inline bool blink_shown_at(Time now) { return (now / kBlinkHalfPeriod) % 2 == 0; }

class DrawnCells {
public:
    // Calls paint(index, cell) for each cell to draw, every cell when
    // `full`; true when a cell's content changed (more than a flip).
    template <class Paint>
    bool update(const CellGrid& cells, bool phase, bool full, Paint&& paint) {
        const bool flip = phase != phase_;
        int blinking = 0;
        bool content = false;
        for (int i = 0; i < kRows * kCols; ++i) {
            const Cell& c = cells[static_cast<std::size_t>(i)];
            if (c.blink()) ++blinking;
            const bool differs = !(c == drawn_[static_cast<std::size_t>(i)]);
            if (full || differs || (c.blink() && flip)) {
                paint(i, c);
                drawn_[static_cast<std::size_t>(i)] = c;
                content = content || differs;
            }
        }
        blinking_ = blinking;
        phase_ = phase;
        return content;
    }
    // Cells that blink as drawn.
    int blinking() const { return blinking_; }
    // The blink has flipped since the last draw, with cells that show it.
    bool flipped(bool phase) const { return blinking_ > 0 && phase != phase_; }

private:
    CellGrid drawn_{};
    bool phase_ = true;
    int blinking_ = 0;
};

}  // namespace con
