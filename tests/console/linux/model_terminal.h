#pragma once
// A terminal that keeps its cells as the ECMA-48 sequences the terminal
// types of the tests' table use change them: the cursor moves, erases, line
// and character inserts and deletes, a scroll region, insert mode and the
// colour and attribute codes.  Its margin behaves as the type's terminfo
// says: with `am` and without `xenl`, writing the last column wraps at once,
// and on the last row scrolls the screen.  A sequence it does not know
// makes it fail, so that what the writer sends is known to be understood.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace model {

struct Cell {
    char32_t ch = U' ';
    int fg = -1, bg = -1;   // -1: the terminal's own
    bool bold = false, rev = false, underline = false, blink = false;
    std::string rgb_fg, rgb_bg;   // "r:g:b" of a 24-bit colour
};

class Terminal {
public:
    Terminal(int rows, int cols, bool autowrap, bool wrap_waits, bool erase_in_colour);
    void feed(std::string_view bytes);
    const Cell& at(int row, int col) const { return cells_[static_cast<std::size_t>(row * cols_ + col)]; }
    // What went wrong: a sequence not known, a scroll of the whole screen.
    const std::string& trouble() const { return trouble_; }
    int scrolled() const { return scrolled_; }
    // The scroll region is the whole screen.
    bool whole_region() const { return top_ == 0 && bottom_ == rows_ - 1; }

private:
    void csi(std::string_view params, char final);
    void sgr(std::string_view params);
    void print(char32_t ch);
    void line_feed();
    void reverse_line_feed();
    void scroll_up(int top, int bottom, int n);
    void scroll_down(int top, int bottom, int n);
    Cell blank() const;
    Cell& cell(int row, int col) { return cells_[static_cast<std::size_t>(row * cols_ + col)]; }

    int rows_, cols_;
    bool autowrap_, wrap_waits_, erase_in_colour_;
    std::vector<Cell> cells_;
    int row_ = 0, col_ = 0;
    bool pending_wrap_ = false;
    bool insert_ = false;
    int top_ = 0, bottom_ = 0;   // the scroll region
    Cell pen_;
    std::string seq_;            // an escape sequence being read
    std::string utf8_;
    std::string trouble_;
    int scrolled_ = 0;
};

}  // namespace model
