#pragma once
// The terminal's cell writer.  terminfo is asked only for the terminal's
// strings; the cells are written here, so that an update sends just what
// changed and leaves the attributes as they are (curses turns them off after
// every update, which nearly doubles what a changed cell costs).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace con {

struct RowShift;

// A terminfo string as the terminal is sent it (padding applied); empty for
// a capability the terminal lacks.
std::string expand(const char* s);
// The terminal's string for a capability, nullptr when it has none.
const char* capability(const char* name);
// Writes all of s to the terminal, waiting out a full output queue; stops
// when the terminal has gone.
void write_all(std::string_view s);

// How a cell looks: colours in the terminal's numbering (-1 is the
// terminal's own colour), bold, reverse video, underlined.
struct CellLook {
    std::int8_t fg = -1, bg = -1;
    bool bold = false, rev = false, underline = false;
    bool operator==(const CellLook&) const = default;
};

// Keeps what the terminal shows (every cell, the cursor, the attributes in
// force) and sends, for each update, the cells that look different, the
// cursor moved and the attributes changed only where that is needed, in one
// write().  Rows that the update shows a few rows higher or lower (a page
// moved by a line) are moved by the terminal, which then needs only the
// rows that came in.
// Its parts: terminal_caps.cpp (the terminal's strings and codes),
// terminal_rows.cpp (the row moves), terminal_writer.cpp (the cells).
class TermWriter {
public:
    // pc_rgb: the sixteen colours as the PC's own 24-bit values, on a
    // terminal that takes them.
    explicit TermWriter(bool colours, bool pc_rgb = false);
    // The terminal's codes for a look, from the attributes off, for text
    // written outside the writer (the last screen left below the shell's):
    // the terminal's own strings, as the cells get them (the 24-bit
    // colours where they are in use).
    std::string look_codes(CellLook look) const;
    // Attributes off.
    const std::string& plain_codes() const { return sgr0_.empty() ? op_ : sgr0_; }
    bool has_colours() const { return !setaf_[0].empty(); }
    // A new size, or a resume after something reset the terminal: nothing
    // on it is known any more (the cells, the cursor, the attributes).
    void resize(int rows, int cols);
    // Blanks the screen: in `blank`'s colour where the terminal erases in
    // the current background, else in its own.
    void clear(CellLook blank);
    void put(int row, int col, char32_t ch, CellLook look);
    // A cell of text beyond one narrow character: `utf8` (a character with
    // its marks, or a wide one, whose right half is the next column, put
    // with it).  The terminal's locale is to take it so (cell_fits).
    void put_text(int row, int col, std::string_view utf8, bool wide, CellLook look);
    // Whether the cursor is to be seen after the next flush.
    void want_cursor(bool shown) { want_cursor_ = shown; }
    bool cursor_wanted() const { return want_cursor_; }
    // Sends what differs and leaves the cursor at (row, col) when it is to
    // be seen.
    void flush(int row, int col);
    // What sets the whole screen as the scroll region again ("" on a
    // terminal without regions): a region over the rows that move is kept
    // between updates, so that the next move of them is a line feed.
    std::string region_reset() const;
    // Attributes off and the cursor shown, before the terminal is handed back.
    void reset_attributes();

private:
    // A cell's `ch` is its character, or, from kTrail on, a wide
    // character's right half or the text numbered ch - kFirstText in
    // texts_.
    struct Shown {
        char32_t ch = 0;   // 0: not known
        CellLook look;
    };
    static constexpr char32_t kTrail = 0x110000, kFirstText = 0x110001;
    static constexpr char32_t kWideBit = 0x40000000;   // in a text's number: it is wide
    bool is_wide(char32_t ch) const { return ch >= kFirstText && (ch & kWideBit); }
    void append_cell(std::string& out, char32_t ch) const;
    char32_t text_code(std::string_view utf8, bool wide);
    std::vector<std::string> texts_;
    std::unordered_map<std::string, char32_t> text_codes_;
    // A blank shows only its background (its foreground, in reverse video);
    // an underlined one shows its line as well.
    static bool same(const Shown& a, const Shown& b) {
        if (a.ch != b.ch || a.ch == 0) return false;
        if (a.ch != U' ' || a.look.underline || b.look.underline) return a.look == b.look;
        if (a.look.rev != b.look.rev) return false;
        return a.look.rev ? a.look.fg == b.look.fg && a.look.bold == b.look.bold : a.look.bg == b.look.bg;
    }
    bool can_erase(int bg) const { return bce_ || bg < 0; }
    // A blank whose background is all that shows of it.
    static bool plain_blank(const Shown& s) { return s.ch == U' ' && !s.look.rev && !s.look.underline; }
    // A cell of the row was put different from what it shows.
    bool row_changed(int row) const {
        const auto& d = dirty_[static_cast<std::size_t>(row)];
        return d.first <= d.second;
    }
    // Moves the bands of rows that the terminal shows a few rows off from
    // where they are wanted, where deleting and inserting lines is cheaper
    // than writing them again.
    void shift_rows();
    // Each row's cells as one number, wanted and shown (a row with cells
    // not known matches none).
    void row_keys(std::vector<std::uint64_t>& wanted, std::vector<std::uint64_t>& seen) const;
    // The bytes of the deletes and inserts of a move, with the cursor moves.
    long shift_overhead(const RowShift& s) const;
    long move_overhead(const RowShift& s) const;
    // The bytes of the move in a scroll region, and by line delete and
    // insert (-1: the terminal cannot).
    long region_bytes(const RowShift& s) const;
    long lines_bytes(const RowShift& s) const;
    bool whole_region() const { return region_top_ == 0 && region_bottom_ == rows_ - 1; }
    void set_region(int top, int bottom);
    // Every row that the move gives a shown row is then exactly as wanted.
    bool moves_right(const RowShift& s) const;
    void apply_shift(const RowShift& s);
    // What writing the wanted row costs over shown row `from`, or, with
    // from < 0, over a blank row in the colour `fill` (kUnknownFill: a row
    // not known): a cell a byte, a run of blanks as much as erasing it.
    long row_cost(int row, int from, int fill) const;
    // The background of most of the plain blanks wanted in rows first..last.
    int blank_colour(int first, int last) const;
    // The colour new lines for rows first..last are blanked in (-1 without bce).
    int fill_colour(int first, int last) const;
    std::string lines_op(const std::string& one, const char* many, int n) const;
    // The region scrolled by n lines, up or down.
    std::string scroll_op(int n, bool up) const { return lines_op(up ? ind_ : ri_, up ? indn_ : rin_, n); }
    // Draws from the differing cell at (row, col); returns the column to go on from.
    int draw(int row, int col);
    // The bottom right cell where writing it would scroll the screen.
    void draw_corner(int row, int col);
    void erase(int row, int col, int n, const std::string& seq);
    void move_to(int row, int col);
    // To the row, in any column: where lines are deleted or inserted.
    void move_to_row(int row);
    void set_look(const Shown& cell);
    void add_sgr(const std::string& seq);
    Shown& shown(int row, int col) { return shown_[static_cast<std::size_t>(row * cols_ + col)]; }
    Shown& target(int row, int col) { return target_[static_cast<std::size_t>(row * cols_ + col)]; }
    const Shown& shown(int row, int col) const { return shown_[static_cast<std::size_t>(row * cols_ + col)]; }
    const Shown& target(int row, int col) const { return target_[static_cast<std::size_t>(row * cols_ + col)]; }

    // The terminal's strings.
    const char* cup_ = nullptr;
    const char* hpa_ = nullptr;
    const char* cuf_ = nullptr;
    const char* cub_ = nullptr;
    const char* ech_ = nullptr;
    const char* cud_ = nullptr;
    const char* cuu_ = nullptr;
    const char* dl_ = nullptr;
    const char* il_ = nullptr;
    const char* csr_ = nullptr;
    const char* indn_ = nullptr;
    const char* rin_ = nullptr;
    std::string ind_, ri_;                    // a line scrolled in at the bottom, at the top
    bool by_region_ = false;                  // rows can move in a scroll region
    bool keeps_region_ = false;               // a region may stay set after the move
    bool by_lines_ = false;                   // rows can move by line delete and insert
    bool fresh_unknown_ = false;              // the move's new lines are left as they come
    std::string dl1_, il1_, home_, cr_;
    std::string insert_char_, smir_, rmir_;   // a blank inserted, insert mode on and off
    std::string cub1_, cud1_, el_, clear_, sgr0_, op_, bold_, rev_, smul_, rmam_, smam_, civis_, cnorm_;
    std::array<std::string, 16> setaf_, setab_;
    bool bce_ = false;
    bool pc_rgb_ = false;
    bool corner_wraps_ = false;   // writing the last cell would scroll
    bool kept_below_ = false;     // deleted lines bring back what was below the screen

    int rows_ = 0, cols_ = 0;
    std::vector<Shown> shown_, target_;
    std::vector<std::pair<int, int>> dirty_;   // per row, the columns to look at
    // Bytes of the cursor sent to a row, and of deleting or inserting n lines.
    std::vector<long> row_move_bytes_, delete_bytes_, insert_bytes_;
    int crow_ = -1, ccol_ = -1;                // the cursor, -1: not known
    int region_top_ = 0, region_bottom_ = -1;  // the scroll region set, -1: not known
    bool want_cursor_ = false;
    int cursor_seen_ = -1;                     // the cursor shown (1) or hidden (0), -1: not known
    CellLook cur_;
    bool cur_known_ = false;
    std::size_t sgr_at_ = std::string::npos;   // where a joinable sequence ends out_
    std::string out_;
};

}  // namespace con
