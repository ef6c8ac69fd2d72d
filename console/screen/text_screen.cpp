/*
 * Holds the 80x25 screen in memory. Text goes through put(), which writes a cell in the current
 * colours and works out the wrap, while line_feed() moves down or scrolls. Clearing and scrolling
 * meet the same store(), where recolours are counted. window_mode_ decides whether the window
 * rectangle or the scroll region bounds the cursor, which is kept in absolute coordinates in both
 * modes. The public calls that change the picture raise generation_ once their work is done.
 */
#include "console/screen/text_screen.h"

#include <algorithm>
#include <string>

namespace con {

TextScreen::TextScreen() { cells_.fill(Cell{' ', 0x07}); }

void TextScreen::store(int row, int col, Cell c) {
    const auto i = static_cast<std::size_t>((row - 1) * kCols + (col - 1));
    // Writing an identical cell counts nothing, and neither does a new character. An A in 0x07
    // written again in 0x70 counts one. Scrolled rows pass here too, so they can count as well.
    if (c.ch == cells_[i].ch && c.text == cells_[i].text && c.attr != cells_[i].attr) ++recolours_[i];
    cells_[i] = c;
}

void TextScreen::set_colours(int fg, int bg, int border) {
    fg &= 31;
    bg &= 15;
    // Foregrounds 16-31 are colours 0-15 with blink. For example fg 30 on bg 1 gives 14 | 0x10 |
    // 0x80 = 0x9E. A background of 8-15 loses its top bit, as that place belongs to blink.
    attr_ = static_cast<std::uint8_t>((fg & 15) | ((bg & 7) << 4) | (fg >= 16 ? 0x80 : 0));
    if (border >= 0) border_ = border & 15;
    ++generation_;
}

void TextScreen::move_cursor(int row, int col) {
    if (window_mode_) {
        // A place outside the window leaves the cursor where it is. With a window at left 10, top
        // 5, row 2 column 3 becomes absolute row 6, column 12.
        if (row < 1 || col < 1 || row > wbottom_ - wtop_ + 1 || col > right_ - left_ + 1) return;
        row_ = wtop_ + row - 1;
        col_ = left_ + col - 1;
    } else {
        if (row < 1 || row > kRows || col < 1 || col > kCols) return;
        row_ = row;
        col_ = col;
    }
    ++generation_;
}

void TextScreen::fill(int top, int bottom, int left, int right) {
    for (int r = top; r <= bottom; ++r)
        for (int c = left; c <= right; ++c) store(r, c, Cell{' ', attr_});
}

void TextScreen::scroll_up(int top, int bottom, int left, int right) {
    // Rows are copied from the top down, so each is read before it is overwritten. A one-row area
    // is only blanked.
    for (int r = top; r < bottom; ++r)
        for (int c = left; c <= right; ++c) store(r, c, at(r + 1, c));
    fill(bottom, bottom, left, right);
}

// Moves the cursor one row down, scrolling where the row is the bottom of
// the region or window.  In region mode a line break on row 25, below the
// region, scrolls rows 1-24 and leaves the cursor on row 24.
void TextScreen::line_feed() {
    if (window_mode_) {
        // The column is left alone here; callers set it themselves.
        if (row_ >= wbottom_) scroll_up(wtop_, wbottom_, left_, right_);
        else ++row_;
        return;
    }
    // The region's bottom is tested before row 25, so a region that ends on row 25 scrolls as a
    // region.
    if (row_ == bottom_) {
        scroll_up(top_, bottom_, 1, kCols);
    } else if (row_ >= kRows) {
        scroll_up(1, kRows - 1, 1, kCols);
        row_ = kRows - 1;
    } else {
        ++row_;
    }
}

void TextScreen::put(std::uint8_t ch, std::uint16_t text) {
    if (window_mode_) {
        store(row_, col_, Cell{ch, attr_, text});
        if (++col_ > right_) {
            col_ = left_;
            line_feed();
        }
        return;
    }
    if (col_ > kCols) {   // the wrap left pending by the last column
        col_ = 1;
        line_feed();
    }
    store(row_, col_, Cell{ch, attr_, text});
    ++col_;
}

const std::string& TextScreen::text_of(const Cell& c) const {
    if (c.text == Cell::kWideTrailText || c.text >= texts_.size()) return texts_[0];
    return texts_[c.text];
}

// The number of a text, a new one when it is new.  When the numbers run
// out the table keeps only the texts on the screen, renumbered.
std::uint16_t TextScreen::text_number(std::string_view utf8) {
    if (utf8.empty()) return 0;
    const std::string key(utf8);
    auto it = numbers_.find(key);
    if (it != numbers_.end()) return it->second;
    // Numbers run from 0 to 0xfffe, as 0xffff marks a trail. At most 2000 cells hold texts, so the
    // renumbering below frees plenty.
    if (texts_.size() >= Cell::kWideTrailText) {
        std::vector<std::string> kept{std::string()};
        std::unordered_map<std::string, std::uint16_t> numbers;
        for (Cell& c : cells_) {
            if (c.plain() || c.wide_trail()) continue;
            std::string& t = texts_[c.text];
            // kept.size() is the index the text will get if it is pushed, so number and position
            // agree.
            auto [place, added] = numbers.emplace(t, static_cast<std::uint16_t>(kept.size()));
            if (added) kept.push_back(t);
            c.text = place->second;
        }
        texts_ = std::move(kept);
        numbers_ = std::move(numbers);
        ++text_epoch_;
        ++generation_;
    }
    const auto n = static_cast<std::uint16_t>(texts_.size());
    texts_.push_back(key);
    numbers_.emplace(key, n);
    return n;
}

void TextScreen::write_char(std::string_view utf8, std::uint8_t fallback, bool wide) {
    const std::uint16_t n = text_number(utf8);
    if (wide) {
        const int last = window_mode_ ? right_ : kCols;
        // At column 80 the blank fills that column and the two halves land in columns 1 and 2 of
        // the next row.
        if (col_ == last) put(' ');   // no room for both halves: the next row
        if (!window_mode_ && col_ > kCols) {
            col_ = 1;
            line_feed();
        }
        put(fallback, n);
        put(' ', Cell::kWideTrailText);
    } else {
        put(fallback, n);
    }
    ++generation_;
}

void TextScreen::write_text(std::string_view text, bool newline) {
    for (char c : text) put(static_cast<std::uint8_t>(c));
    if (newline) {
        // In region mode a text that just filled column 80 moves down one row only, as its wrap is
        // still pending. In a window the wrap has already moved it, so this is a second step.
        line_feed();
        col_ = window_mode_ ? left_ : 1;
    }
    ++generation_;
}

void TextScreen::write_number(long n, bool newline) {
    std::string s = n < 0 ? "-" : " ";
    // Widened before the sign is changed, since the least long has no positive counterpart in its
    // own type. 5 is written as " 5 " and -5 as "-5 ".
    s += std::to_string(n < 0 ? -static_cast<long long>(n) : static_cast<long long>(n));
    s += ' ';
    write_text(s, newline);
}

// Steps back over a reply that wrapped onto the next row as well.
void TextScreen::erase_back() {
    int first = window_mode_ ? left_ : 1;
    int last = window_mode_ ? right_ : kCols;
    int top = window_mode_ ? wtop_ : 1;
    // With a wrap pending (column 81) the character to wipe is the one in the last column.
    if (col_ > last) {
        col_ = last;
    } else if (col_ > first) {
        --col_;
    } else if (row_ > top) {
        --row_;
        col_ = last;
    } else {
        return;
    }
    store(row_, col_, Cell{' ', attr_});
    ++generation_;
}

void TextScreen::clear_screen() {
    if (window_mode_) {
        fill(wtop_, wbottom_, left_, right_);
        row_ = wtop_;
        col_ = left_;
    } else {
        // The default region 1-24 clears row 25 as well, but a region such as 5-20 clears only its
        // own rows.
        bool whole = top_ == 1 && bottom_ >= kRows - 1;
        fill(top_, whole ? kRows : bottom_, 1, kCols);
        row_ = top_;
        col_ = 1;
    }
    ++generation_;
}

void TextScreen::set_scroll_region(int top, int bottom) {
    if (top < 1 || bottom > kRows || top > bottom) return;
    // This is what ends window mode; set_window() keeps top_ and bottom_ as they were. The cells
    // are not touched.
    window_mode_ = false;
    top_ = top;
    bottom_ = bottom;
    left_ = 1, wtop_ = 1, right_ = kCols, wbottom_ = kRows;
    row_ = top;
    col_ = 1;
    ++generation_;
}

void TextScreen::set_window(int left, int top, int right, int bottom) {
    if (left < 1 || top < 1 || right > kCols || bottom > kRows || left > right || top > bottom) return;
    window_mode_ = true;
    left_ = left, wtop_ = top, right_ = right, wbottom_ = bottom;
    row_ = top;
    col_ = left;
    ++generation_;
}

int TextScreen::cursor_row() const { return window_mode_ ? row_ - wtop_ + 1 : row_; }
int TextScreen::cursor_col() const { return window_mode_ ? col_ - left_ + 1 : std::min(col_, kCols); }

}  // namespace con
