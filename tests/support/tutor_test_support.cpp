#include "tests/support/tutor_test_support.h"

namespace tutor_test {

con::VirtualResult run(const std::function<void()>& fn, const std::string& keys, long settle_ms) {
    con::VirtualOptions options;
    options.keys = keys;
    options.settle = con::ms_to_units(static_cast<std::uint64_t>(settle_ms));
    return con::run_virtual(fn, options);
}

// A cell's colours as "fg/bg" (bg as shown, mod 8), for readable failures.
std::string colours(const con::Snapshot& s, int row, int col) {
    const con::Cell& c = s.cell(row, col);
    return std::to_string(c.fg()) + "/" + std::to_string(c.bg());
}

// True when every cell of the row span holds a blank in these colours.
bool blank_span(const con::Snapshot& s, int row, int col, int len, int fg, int bg) {
    for (int c = col; c < col + len; ++c) {
        const con::Cell& cell = s.cell(row, c);
        if (cell.ch != ' ' || cell.fg() != fg || cell.bg() != bg) return false;
    }
    return true;
}

}  // namespace tutor_test
