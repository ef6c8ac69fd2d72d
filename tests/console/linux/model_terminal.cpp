/*
 * Replays a terminal's output stream into a grid of cells. Each byte goes to the unfinished escape
 * sequence, a control action, or a character that is printed at the cursor; a finished CSI
 * sequence moves the cursor, edits cells or changes the pen that later characters copy. Unfinished
 * sequences and UTF-8 characters are kept in members, so a stream may be cut between feed calls at
 * any byte. Input it does not understand is noted in trouble_ and reading goes on.
 */
#include "tests/console/linux/model_terminal.h"

#include <algorithm>
#include <cstdlib>

namespace model {
namespace {

// An empty field becomes -1, which tells it from a written 0. The loop also runs once with start
// at the end, so the result is never empty and callers may index [0] unchecked: "" gives {-1},
// "5;" gives {5, -1}.
std::vector<int> numbers(std::string_view params) {
    std::vector<int> out;
    std::size_t start = 0;
    while (start <= params.size()) {
        const std::size_t end = std::min(params.find(';', start), params.size());
        out.push_back(end > start ? std::atoi(std::string(params.substr(start, end - start)).c_str()) : -1);
        start = end + 1;
    }
    return out;
}

// The first parameter, `otherwise` when it is missing or 0.
int first(std::string_view params, int otherwise) {
    const int n = numbers(params)[0];
    return n > 0 ? n : otherwise;
}

}  // namespace

Terminal::Terminal(int rows, int cols, bool autowrap, bool wrap_waits, bool erase_in_colour)
    : rows_(rows), cols_(cols), autowrap_(autowrap), wrap_waits_(wrap_waits), erase_in_colour_(erase_in_colour),
      cells_(static_cast<std::size_t>(rows * cols)), bottom_(rows - 1) {}

// Only the background comes from the pen, and only with erase_in_colour_; an erased cell never
// takes the pen's bold, underline or foreground.
Cell Terminal::blank() const {
    Cell b;
    if (erase_in_colour_) b.bg = pen_.bg, b.rgb_bg = pen_.rgb_bg;
    return b;
}

void Terminal::feed(std::string_view bytes) {
    for (char byte : bytes) {
        const auto c = static_cast<unsigned char>(byte);
        if (!seq_.empty()) {
            seq_ += byte;
            // The second byte decides the kind of sequence. '[' itself lies in the range of final
            // bytes, so the size test further down keeps it from ending the sequence it starts.
            if (seq_.size() == 2 && c != '[') {
                if (c == '(' || c == ')') continue;   // a character set follows
                if (c == 'M') reverse_line_feed();
                else if (c != '7' && c != '8' && c != '=' && c != '>') trouble_ += "ESC " + seq_.substr(1) + "; ";
                seq_.clear();
            } else if (seq_.size() == 3 && (seq_[1] == '(' || seq_[1] == ')')) {
                seq_.clear();
            } else if (seq_.size() > 2 && c >= 0x40 && c <= 0x7e) {
                // csi gets a view, so the text must outlive the clearing of seq_. ESC [ 5 ; 3 H is
                // 6 bytes: substr(2, 3) is "5;3" and the final byte is H.
                const std::string s = seq_;
                seq_.clear();
                csi(std::string_view(s).substr(2, s.size() - 3), static_cast<char>(c));
            }
            continue;
        }
        if (c == 0x1b) {
            seq_ = "\x1b";
        } else if (c == '\r') {
            col_ = 0;
            pending_wrap_ = false;
        } else if (c == '\n') {
            line_feed();
        } else if (c == '\b') {
            if (col_ > 0 && !pending_wrap_) --col_;
            pending_wrap_ = false;
        } else if (c == 0x0c) {
            // Form feed: the screen cleared, as on the types whose `clear` it is.
            for (Cell& cell : cells_) cell = blank();
            row_ = col_ = 0;
            pending_wrap_ = false;
        } else if (c == 0 || c == 0x18 || c == 0x0f || c == 0x0e || c == 7) {
            // padding, CAN, the character sets, the bell
        } else if (c < 0x20) {
            trouble_ += "control " + std::to_string(c) + "; ";
        } else if (c < 0x80) {
            print(c);
        } else {
            // UTF-8: the lead byte tells the length.
            utf8_ += byte;
            const auto lead = static_cast<unsigned char>(utf8_[0]);
            // E2 94 80 has length 3: the lead gives 2, then 2 << 6 | 0x14 is 0x94, and 0x94 << 6 |
            // 0 is U+2500.
            const std::size_t len = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : 2;
            if (utf8_.size() < len) continue;
            char32_t ch = lead & (len == 2 ? 0x1f : len == 3 ? 0x0f : 0x07);
            for (std::size_t i = 1; i < len; ++i) ch = (ch << 6) | (static_cast<unsigned char>(utf8_[i]) & 0x3f);
            utf8_.clear();
            print(ch);
        }
    }
}

void Terminal::print(char32_t ch) {
    // The wrap put off by the last column happens here, before the new character is stored.
    if (pending_wrap_) {
        pending_wrap_ = false;
        col_ = 0;
        line_feed();
    }
    if (insert_) {
        // From the right edge inwards, so that each cell is read before it is overwritten; the
        // last one drops off.
        for (int c = cols_ - 1; c > col_; --c) cell(row_, c) = cell(row_, c - 1);
    }
    Cell& at = cell(row_, col_);
    at = pen_;
    at.ch = ch;
    // In the last column without autowrap the cursor stays, and the next character overwrites this
    // one.
    if (col_ < cols_ - 1) {
        ++col_;
    } else if (autowrap_) {
        if (wrap_waits_) {
            pending_wrap_ = true;
        } else {
            col_ = 0;
            line_feed();
        }
    }
}

// The column is kept. At the bottom margin the region scrolls and the cursor stays; below the
// region, the last row does nothing. scrolled_ counts only scrolls of the whole screen made here,
// not those of CSI S.
void Terminal::line_feed() {
    pending_wrap_ = false;
    if (row_ == bottom_) {
        scroll_up(top_, bottom_, 1);
        if (top_ == 0 && bottom_ == rows_ - 1) ++scrolled_;
    } else if (row_ < rows_ - 1) {
        ++row_;
    }
}

void Terminal::reverse_line_feed() {
    pending_wrap_ = false;
    if (row_ == top_) scroll_down(top_, bottom_, 1);
    else if (row_ > 0) --row_;
}

void Terminal::scroll_up(int top, int bottom, int n) {
    // Top down, so a source row is read before it is replaced. With rows 0 to 4 and n = 2, rows 0
    // to 2 take 2 to 4, and 3 and 4 become blank.
    for (int r = top; r <= bottom; ++r)
        for (int c = 0; c < cols_; ++c) cell(r, c) = r + n <= bottom ? cell(r + n, c) : blank();
}

void Terminal::scroll_down(int top, int bottom, int n) {
    // Bottom up for the same reason, as the sources now lie above.
    for (int r = bottom; r >= top; --r)
        for (int c = 0; c < cols_; ++c) cell(r, c) = r - n >= top ? cell(r - n, c) : blank();
}

void Terminal::csi(std::string_view params, char final) {
    if (!params.empty() && params[0] == '?') {
        // Private modes: only the margin changes the cells.
        if (final != 'h' && final != 'l' && final != 'c') trouble_ += "CSI " + std::string(params) + final + "; ";
        for (int mode : numbers(params.substr(1)))
            if (mode == 7) autowrap_ = final == 'h';
        return;
    }
    const int n = first(params, 1);
    const auto in_row = [&](int c) { return std::clamp(c, 0, cols_ - 1); };
    // A colour change between the last column and the next character must not lose the waiting
    // wrap.
    if (final != 'm') pending_wrap_ = false;
    switch (final) {
    case 'H': case 'f': {
        const std::vector<int> at = numbers(params);
        // Positions count from 1, and a missing or 0 one means 1. On 24 by 80, "5;200" gives row
        // 4, column 79.
        row_ = std::clamp((at[0] > 0 ? at[0] : 1) - 1, 0, rows_ - 1);
        col_ = in_row((at.size() > 1 && at[1] > 0 ? at[1] : 1) - 1);
        break;
    }
    case 'G': case '`': col_ = in_row(n - 1); break;
    case 'd': row_ = std::clamp(n - 1, 0, rows_ - 1); break;
    // Up and down stop at the scroll region's margin from inside it.
    case 'A': row_ = std::max(row_ - n, row_ >= top_ ? top_ : 0); break;
    case 'B': row_ = std::min(row_ + n, row_ <= bottom_ ? bottom_ : rows_ - 1); break;
    case 'C': col_ = in_row(col_ + n); break;
    case 'D': col_ = in_row(col_ - n); break;
    case 'K': {
        const int mode = first(params, 0);
        const int from = mode == 0 ? col_ : 0, to = mode == 1 ? col_ : cols_ - 1;
        for (int c = from; c <= to; ++c) cell(row_, c) = blank();
        break;
    }
    case 'J': {
        const int mode = first(params, 0);
        for (int i = 0; i < rows_ * cols_; ++i) {
            const int here = row_ * cols_ + col_;
            // The cursor's own cell is erased in modes 0 and 1 alike.
            if (mode == 2 || (mode == 0 && i >= here) || (mode == 1 && i <= here))
                cells_[static_cast<std::size_t>(i)] = blank();
        }
        break;
    }
    case 'X':
        for (int c = col_; c < std::min(col_ + n, cols_); ++c) cell(row_, c) = blank();
        break;
    case '@':
        // With 10 columns, the cursor at 3 and n = 2, cells 9 to 5 take 7 to 3, then 4 and 3
        // become blank.
        for (int c = cols_ - 1; c >= col_; --c) cell(row_, c) = c - n >= col_ ? cell(row_, c - n) : blank();
        break;
    case 'P':
        for (int c = col_; c < cols_; ++c) cell(row_, c) = c + n < cols_ ? cell(row_, c + n) : blank();
        break;
    case 'L':
        // Inserting lines scrolls just the part of the region from the cursor's row down; outside
        // the region no row moves.
        if (row_ >= top_ && row_ <= bottom_) scroll_down(row_, bottom_, n);
        col_ = 0;
        break;
    case 'M':
        if (row_ >= top_ && row_ <= bottom_) scroll_up(row_, bottom_, n);
        col_ = 0;
        break;
    case 'S': scroll_up(top_, bottom_, n); break;
    case 'T': scroll_down(top_, bottom_, n); break;
    case 'r': {
        const std::vector<int> at = numbers(params);
        top_ = std::clamp((at[0] > 0 ? at[0] : 1) - 1, 0, rows_ - 1);
        // The lower bound is top_, so the region keeps at least one row: "10;5" on 24 rows gives 9
        // to 9. A bare r restores the whole screen.
        bottom_ = std::clamp((at.size() > 1 && at[1] > 0 ? at[1] : rows_) - 1, top_, rows_ - 1);
        row_ = col_ = 0;
        break;
    }
    case 'h': case 'l':
        if (first(params, 0) == 4) insert_ = final == 'h';
        break;
    case 'm': sgr(params); break;
    default: trouble_ += "CSI " + std::string(params) + final + "; ";
    }
}

void Terminal::sgr(std::string_view params) {
    const std::vector<int> n = numbers(params);
    for (std::size_t i = 0; i < n.size(); ++i) {
        // A missing parameter counts as 0, so a bare m resets the pen.
        const int v = n[i] < 0 ? 0 : n[i];
        if (v == 0) pen_ = Cell{};
        else if (v == 1) pen_.bold = true;
        else if (v == 4) pen_.underline = true;
        else if (v == 5) pen_.blink = true;
        else if (v == 7) pen_.rev = true;
        else if (v == 22) pen_.bold = false;
        else if (v == 24) pen_.underline = false;
        else if (v == 25) pen_.blink = false;
        else if (v == 27) pen_.rev = false;
        else if (v == 10) continue;   // the primary font
        else if (v >= 30 && v <= 37) pen_.fg = v - 30, pen_.rgb_fg.clear();
        else if (v >= 40 && v <= 47) pen_.bg = v - 40, pen_.rgb_bg.clear();
        else if (v >= 90 && v <= 97) pen_.fg = v - 82, pen_.rgb_fg.clear();
        else if (v >= 100 && v <= 107) pen_.bg = v - 92, pen_.rgb_bg.clear();
        else if (v == 39) pen_.fg = -1, pen_.rgb_fg.clear();
        else if (v == 49) pen_.bg = -1, pen_.rgb_bg.clear();
        else if ((v == 38 || v == 48) && i + 2 < n.size() && n[i + 1] == 5) {
            (v == 38 ? pen_.fg : pen_.bg) = n[i + 2];
            (v == 38 ? pen_.rgb_fg : pen_.rgb_bg).clear();
            // Skips the operands, or the 5 in "38;5;4" would set blink and the 4 underline.
            i += 2;
        } else if ((v == 38 || v == 48) && i + 4 < n.size() && n[i + 1] == 2) {
            (v == 38 ? pen_.rgb_fg : pen_.rgb_bg) =
                std::to_string(n[i + 2]) + ":" + std::to_string(n[i + 3]) + ":" + std::to_string(n[i + 4]);
            (v == 38 ? pen_.fg : pen_.bg) = -2;
            i += 4;
        } else {
            trouble_ += "SGR " + std::to_string(v) + "; ";
        }
    }
}

}  // namespace model
