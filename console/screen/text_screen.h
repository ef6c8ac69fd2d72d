#pragma once
// The 80x25 text screen model: cells of a CP437 character and a colour
// (and, where a UTF-8 book has a character the code page lacks, that
// character as well), the cursor, and either a scroll region (BASIC style: rows top..bottom scroll,
// writing column 80 leaves the cursor pending) or a window (rectangle: writing
// its last column moves the cursor on at once).  The terminal only mirrors it.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace con {

inline constexpr int kRows = 25;
inline constexpr int kCols = 80;

// A cell: four bytes.
//   - `ch` is always the PC's byte: the code page 437 character drawn
//     there.  For a cell that holds a character beyond the code page it is
//     that character's stand-in (straight quotes for curly ones), base
//     letter or ■, so a host that cannot draw the character, or the PC's
//     look, draws `ch` exactly as it always has.
//   - `attr` is the colour in the PC's attribute layout: bits 0-3
//     foreground, 4-6 background, 7 blink.
//   - `text` is 0 for a plain PC cell (everything the programs draw, every
//     code page 437 book); otherwise the number of an entry in the screen's
//     table of texts: the UTF-8 of one character with the marks that stay
//     with it.  The same text has the same number for as long as the table
//     lives, so cells compare as plain ones do.  kWideTrail marks the right
//     half of a wide character (the cell before it is the lead).
struct Cell {
    std::uint8_t ch = ' ';
    std::uint8_t attr = 0x07;
    std::uint16_t text = 0;
    int fg() const { return attr & 0x0f; }
    int bg() const { return (attr >> 4) & 0x07; }
    bool blink() const { return attr & 0x80; }
    bool plain() const { return text == 0; }
    bool wide_trail() const { return text == kWideTrailText; }
    bool operator==(const Cell&) const = default;
    static constexpr std::uint16_t kWideTrailText = 0xffff;
};
static_assert(sizeof(Cell) == 4);

using CellGrid = std::array<Cell, kRows * kCols>;

class TextScreen {
public:
    TextScreen();

    void set_colours(int fg, int bg, int border = -1);
    void move_cursor(int row, int col);
    void write_text(std::string_view text, bool newline);
    void write_number(long n, bool newline);
    // One character beyond the code page: `utf8` its text (the character
    // and its marks), `fallback` the PC's byte for it, `wide` whether it
    // takes two cells.  A wide character that the row's last column would
    // cut is put on the next row (the cell left shows a blank), as a
    // terminal does.
    void write_char(std::string_view utf8, std::uint8_t fallback, bool wide);
    void clear_screen();
    void erase_back();   // Backspace while typing a reply: one cell back, blanked
    void set_scroll_region(int top, int bottom);
    void set_window(int left, int top, int right, int bottom);
    int cursor_row() const;   // relative to the window in window mode
    int cursor_col() const;
    // The cursor is seen only while the user types a reply; elsewhere it
    // would blink in the middle of the drawings.
    void show_cursor(bool shown) { cursor_shown_ = shown; }
    bool cursor_shown() const { return cursor_shown_; }

    // Inspection (1-based absolute coordinates).
    const Cell& at(int row, int col) const { return cells_[(row - 1) * kCols + (col - 1)]; }
    const CellGrid& cells() const { return cells_; }
    int border() const { return border_; }
    int abs_row() const { return row_; }   // absolute cursor place
    int abs_col() const { return col_; }
    // Counts every change of a cell; the terminal redraws only when it moved.
    std::uint64_t generation() const { return generation_; }
    // Per cell (0-1999), the writes that changed its colours and kept its
    // character, counted round at 65536: a highlight wiped and drawn again
    // in the same place between two looks at the screen has moved the count.
    std::uint16_t recolours(int index) const { return recolours_[static_cast<std::size_t>(index)]; }

    // The text of a cell (UTF-8): the one character of a cell that holds
    // one, "" for a plain cell and for the trail of a wide one.
    const std::string& text_of(const Cell& c) const;
    // The cell is the left half of a wide character: the next one on its
    // row is its trail.
    bool wide_lead(int row, int col) const {
        return col < kCols && at(row, col + 1).wide_trail() && !at(row, col).plain();
    }
    static bool wide_trail(const Cell& c) { return c.wide_trail(); }
    // Bumped whenever the table of texts is renumbered (it filled up): a
    // host that keeps cells it drew must draw every cell again.
    std::uint64_t text_epoch() const { return text_epoch_; }

private:
    void put(std::uint8_t ch, std::uint16_t text = 0);
    std::uint16_t text_number(std::string_view utf8);
    void line_feed();
    void scroll_up(int top, int bottom, int left, int right);
    void fill(int top, int bottom, int left, int right);
    void store(int row, int col, Cell c);

    CellGrid cells_{};
    std::array<std::uint16_t, kRows * kCols> recolours_{};
    std::uint8_t attr_ = 0x07;
    int border_ = 0;
    int row_ = 1, col_ = 1;          // absolute; col_ may be 81 (pending wrap)
    bool cursor_shown_ = false;
    bool window_mode_ = false;
    int top_ = 1, bottom_ = 24;      // scroll region
    int left_ = 1, wtop_ = 1, right_ = kCols, wbottom_ = kRows;   // window
    std::uint64_t generation_ = 0;
    // The table of texts: entry 0 is "" (plain cells); numbers are never
    // kWideTrailText.
    std::vector<std::string> texts_{std::string()};
    std::unordered_map<std::string, std::uint16_t> numbers_;
    std::uint64_t text_epoch_ = 0;
};

}  // namespace con
