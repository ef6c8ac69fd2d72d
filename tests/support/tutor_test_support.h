#pragma once
// Helpers for running tutor routines on the virtual platform.
#include <functional>
#include <string>

#include "console/virtual/virtual_platform.h"

namespace tutor_test {

inline con::VirtualResult run(const std::function<void()>& fn, const std::string& keys = "",
                              long settle_ms = 3000) {
    con::VirtualOptions options;
    options.keys = keys;
    options.settle = con::ms_to_units(static_cast<std::uint64_t>(settle_ms));
    return con::run_virtual(fn, options);
}

// A cell's colours as "fg/bg" (bg as shown, mod 8), for readable failures.
inline std::string colours(const con::Snapshot& s, int row, int col) {
    const con::Cell& c = s.cell(row, col);
    return std::to_string(c.fg()) + "/" + std::to_string(c.bg());
}

// True when every cell of the row span holds a blank in these colours.
inline bool blank_span(const con::Snapshot& s, int row, int col, int len, int fg, int bg) {
    for (int c = col; c < col + len; ++c) {
        const con::Cell& cell = s.cell(row, c);
        if (cell.ch != ' ' || cell.fg() != fg || cell.bg() != bg) return false;
    }
    return true;
}

inline constexpr con::Time kTick = con::kUnitsPerSoundTick;

}  // namespace tutor_test
