#include "console/windows/console_cells.h"

#include "console/screen/cp437.h"

namespace con::windows {
namespace {

constexpr char16_t kZeroWidthSpace = u'\u200b';

char16_t glyph(const Cell& c) { return static_cast<char16_t>(cp437_to_unicode(c.ch)); }

// The character of a cell that holds one beyond the code page, as one
// code unit; 0 for a plain cell, a trail, or a character beyond the BMP.
char16_t text_unit(const TextScreen& s, const Cell& c) {
    if (c.plain() || c.wide_trail()) return 0;
    const std::string& text = s.text_of(c);
    if (text.empty()) return 0;
    std::size_t i = 0;
    const char32_t u = next_utf8(text, i);
    const bool one_unit = u >= 0x20 && u <= 0xffff && !(u >= 0xd800 && u <= 0xdfff) && u != 0xfffd;
    return one_unit ? static_cast<char16_t>(u) : 0;
}

// The unit a wide character's lead shows, for its trail at `index`; 0 when
// the cell before holds no character the console takes.
char16_t lead_unit(const TextScreen& s, int index) {
    if (index % kCols == 0) return 0;
    return text_unit(s, s.cells()[static_cast<std::size_t>(index - 1)]);
}

}  // namespace

ConsoleCell console_cell(const TextScreen& s, int index, bool blink_shown, WideCells form) {
    const Cell& c = s.cells()[static_cast<std::size_t>(index)];
    ConsoleCell out{u' ', static_cast<std::uint16_t>(c.fg() | (c.bg() << 4))};
    if (c.blink() && !blink_shown) return out;
    if (c.wide_trail()) {
        const char16_t lead = lead_unit(s, index);
        if (lead == 0) {
            out.ch = glyph(c);
        } else if (form == WideCells::Flagged) {
            out.ch = lead;
            out.attributes |= kTrailingCell;
        } else {
            out.ch = kZeroWidthSpace;
        }
        return out;
    }
    const char16_t own = text_unit(s, c);
    out.ch = own != 0 ? own : glyph(c);
    if (own != 0 && form == WideCells::Flagged && s.wide_lead(index / kCols + 1, index % kCols + 1))
        out.attributes |= kLeadingCell;
    return out;
}

char16_t console_char(const TextScreen& s, int index) {
    const Cell& c = s.cells()[static_cast<std::size_t>(index)];
    if (c.wide_trail()) return lead_unit(s, index) != 0 ? 0 : glyph(c);
    const char16_t own = text_unit(s, c);
    return own != 0 ? own : glyph(c);
}

}  // namespace con::windows
