// The writer's cells: what the terminal shows, what is wanted, and the
// least that changes the one into the other (cursor moves, erases,
// attribute changes), sent in one write.
#include "console/linux/terminal_writer.h"

#include <algorithm>

#include "console/screen/cp437.h"

#include "console/linux/terminal_curses.h"

namespace con {
namespace {

// Colour changes of the form ESC [ numbers m can share one sequence.
bool plain_sgr(std::string_view s) {
    if (s.size() < 4 || s.substr(0, 2) != "\x1b[" || s.back() != 'm') return false;
    return s.substr(2, s.size() - 3).find_first_not_of("0123456789;") == std::string_view::npos;
}

}  // namespace

void TermWriter::resize(int rows, int cols) {
    rows_ = std::max(rows, 1);
    cols_ = std::max(cols, 1);
    std::size_t n = static_cast<std::size_t>(rows_ * cols_);
    shown_.assign(n, Shown{});
    target_.assign(n, Shown{U' ', {}});
    dirty_.assign(static_cast<std::size_t>(rows_), {0, cols_ - 1});
    // A scroll region that something before us left would keep rows from
    // moving.
    out_ += region_reset();
    region_top_ = 0;
    region_bottom_ = rows_ - 1;
    row_move_bytes_.assign(static_cast<std::size_t>(rows_), 0);
    delete_bytes_.assign(static_cast<std::size_t>(rows_), 0);
    insert_bytes_.assign(static_cast<std::size_t>(rows_), 0);
    if (cup_ != nullptr) {
        for (int i = 0; i < rows_; ++i) {
            const auto at = static_cast<std::size_t>(i);
            row_move_bytes_[at] = static_cast<long>(expand(tiparm(cup_, i, 0)).size());
            delete_bytes_[at] = static_cast<long>(lines_op(dl1_, dl_, i).size());
            insert_bytes_[at] = static_cast<long>(lines_op(il1_, il_, i).size());
        }
    }
    crow_ = ccol_ = -1;
    cursor_seen_ = -1;
    cur_known_ = false;   // a stop or a reset has turned the attributes off
}

void TermWriter::clear(CellLook blank) {
    if (clear_.empty()) {
        for (int r = 0; r < rows_; ++r) {
            for (int c = 0; c < cols_; ++c) target(r, c) = {U' ', blank};
            dirty_[static_cast<std::size_t>(r)] = {0, cols_ - 1};
        }
        return;
    }
    if (!bce_) blank.bg = -1;
    set_look({U' ', blank});
    out_ += clear_;
    Shown now {U' ', {-1, bce_ ? cur_.bg : std::int8_t(-1), false, false}};
    std::fill(shown_.begin(), shown_.end(), now);
    std::fill(target_.begin(), target_.end(), now);
    for (auto& d : dirty_) d = {cols_, -1};
    crow_ = ccol_ = 0;   // clear also homes the cursor
}

void TermWriter::put(int row, int col, char32_t ch, CellLook look) {
    if (row < 0 || row >= rows_ || col < 0 || col >= cols_) return;
    // Never a control character: it would act instead of showing.
    if (ch < 0x20 || (ch >= 0x7f && ch < 0xa0)) ch = U'?';
    // Half of a wide character the terminal shows goes with its other half.
    const Shown& before = shown(row, col);
    const int from = before.ch == kTrail && col > 0 ? col - 1 : col;
    const int to = is_wide(before.ch) && col + 1 < cols_ ? col + 1 : col;
    if (!has_colours()) look.fg = look.bg = -1;
    if (bold_.empty()) look.bold = false;
    if (rev_.empty()) look.rev = false;
    if (smul_.empty()) look.underline = false;
    Shown& t = target(row, col);
    t = {ch, look};
    if (same(shown(row, col), t)) return;
    auto& d = dirty_[static_cast<std::size_t>(row)];
    d.first = std::min(d.first, from);
    d.second = std::max(d.second, to);
}

char32_t TermWriter::text_code(std::string_view utf8, bool wide) {
    const std::string key(utf8);
    auto it = text_codes_.find(key);
    char32_t code;
    if (it != text_codes_.end()) {
        code = it->second;
    } else {
        // Texts are few (a book's characters); a table grown past any
        // reason starts again, and what the terminal shows is not known.
        if (texts_.size() >= 0x10000) {
            texts_.clear();
            text_codes_.clear();
            std::fill(shown_.begin(), shown_.end(), Shown{});
            for (auto& d : dirty_) d = {0, cols_ - 1};
        }
        code = kFirstText + static_cast<char32_t>(texts_.size());
        texts_.push_back(key);
        text_codes_.emplace(key, code);
    }
    return wide ? code | kWideBit : code;
}

void TermWriter::append_cell(std::string& out, char32_t ch) const {
    if (ch < kTrail) append_utf8(out, ch);
    else if (ch >= kFirstText) out += texts_[(ch & ~kWideBit) - kFirstText];
}

void TermWriter::put_text(int row, int col, std::string_view utf8, bool wide, CellLook look) {
    if (wide && col + 1 >= cols_) return;
    put(row, col, text_code(utf8, wide), look);
    if (wide) put(row, col + 1, kTrail, look);
}

void TermWriter::flush(int row, int col) {
    // Hidden before the cells are drawn, shown once it is in place.
    if (!want_cursor_ && cursor_seen_ != 0) {
        out_ += civis_;
        cursor_seen_ = 0;
    }
    shift_rows();
    for (int r = 0; r < rows_; ++r) {
        auto& d = dirty_[static_cast<std::size_t>(r)];
        for (int c = d.first; c <= d.second && c < cols_;) {
            if (same(shown(r, c), target(r, c))) ++c;
            else c = draw(r, c);
        }
        d = {cols_, -1};
    }
    // A hidden cursor is left where the drawing ended.
    if (want_cursor_) move_to(std::clamp(row, 0, rows_ - 1), std::clamp(col, 0, cols_ - 1));
    if (want_cursor_ && cursor_seen_ != 1) {
        out_ += cnorm_;
        cursor_seen_ = 1;
    }
    write_all(out_);
    out_.clear();
}

void TermWriter::reset_attributes() {
    out_ += region_reset();
    region_top_ = 0;
    region_bottom_ = rows_ - 1;
    crow_ = ccol_ = -1;
    if (!cur_known_ || !(cur_ == CellLook{})) out_ += sgr0_.empty() ? op_ : sgr0_;
    cur_ = {};
    cur_known_ = true;
    if (cursor_seen_ != 1) out_ += cnorm_;
    cursor_seen_ = 1;
    write_all(out_);
    out_.clear();
}

int TermWriter::draw(int row, int col) {
    const Shown& t = target(row, col);
    // A run of blanks may be cheaper erased than written.
    if (plain_blank(t) && can_erase(t.look.bg) && shown(row, col).ch != kTrail) {
        int end = col, last = col;
        for (; end < cols_; ++end) {
            const Shown& e = target(row, end);
            if (!plain_blank(e) || e.look.bg != t.look.bg) break;
            if (!same(shown(row, end), e)) last = end;
        }
        std::size_t spaces = static_cast<std::size_t>(last - col + 1);
        if (end == cols_ && !el_.empty() && el_.size() < spaces) {
            erase(row, col, cols_ - col, el_);
            return cols_;
        }
        if (ech_ != nullptr && spaces > 8) {
            int n = last - col + 1;
            std::string seq = expand(tiparm(ech_, n));
            // Erasing leaves the cursor where it was: moving on costs too.
            std::size_t on = cuf_ ? expand(tiparm(cuf_, n)).size() : 8;
            if (seq.size() + on < spaces) {
                erase(row, col, n, seq);
                return col + n;
            }
        }
    }
    if (corner_wraps_ && row == rows_ - 1 && col == cols_ - 1) {
        draw_corner(row, col);
        return col + 1;
    }
    // The right half of a wide character is drawn with its left.
    if (t.ch == kTrail) {
        if (col > 0 && is_wide(target(row, col - 1).ch)) return draw(row, col - 1);
        shown(row, col) = {kTrail, t.look};   // a stray half: nothing to draw
        return col + 1;
    }
    // Over half of a wide character the terminal drops the other half:
    // the left one is drawn again first, the right one after.
    if (shown(row, col).ch == kTrail && col > 0) {
        shown(row, col - 1) = {};
        shown(row, col) = {};
        if (!is_wide(target(row, col - 1).ch)) return draw(row, col - 1);
    }
    const bool wide = is_wide(t.ch) && col + 1 < cols_;
    if (!wide && is_wide(shown(row, col).ch) && col + 1 < cols_) shown(row, col + 1) = {};
    if (wide && is_wide(shown(row, col + 1).ch) && col + 2 < cols_) shown(row, col + 2) = {};
    if (wide && corner_wraps_ && row == rows_ - 1 && col + 1 == cols_ - 1) return col + 2;   // never the corner
    move_to(row, col);
    set_look(t);
    append_cell(out_, t.ch);
    shown(row, col) = {t.ch, cur_};
    if (wide) {
        shown(row, col + 1) = {kTrail, cur_};
        ++ccol_;
    }
    // At the last column the cursor waits at the margin, or has wrapped.
    // With `xenl` it waits on the row: the row stays known.
    if (++ccol_ >= cols_) {
        ccol_ = -1;
        if (corner_wraps_) crow_ = -1;
    }
    return col + (wide ? 2 : 1);
}

void TermWriter::draw_corner(int row, int col) {
    const Shown& t = target(row, col);
    if (!rmam_.empty() && !smam_.empty()) {
        move_to(row, col);
        set_look(t);
        out_ += rmam_;
        append_cell(out_, t.ch);
        out_ += smam_;
        shown(row, col) = {t.ch, cur_};
        crow_ = ccol_ = -1;   // at the margin, as the terminal has it
        return;
    }
    const bool inserts = !insert_char_.empty() || (!smir_.empty() && !rmir_.empty());
    if (col > 0 && inserts) {
        // Written beside the corner, then pushed into it by the cell before
        // it, inserted.
        const Shown& left = target(row, col - 1);
        move_to(row, col - 1);
        set_look(t);
        append_cell(out_, t.ch);
        shown(row, col) = {t.ch, cur_};
        ccol_ = col;
        move_to(row, col - 1);
        set_look(left);
        if (!insert_char_.empty()) {
            out_ += insert_char_;
            append_cell(out_, left.ch);
        } else {
            out_ += smir_;
            append_cell(out_, left.ch);
            out_ += rmir_;
        }
        shown(row, col - 1) = {left.ch, cur_};
        ccol_ = col;
        return;
    }
    // Else only a blank can be shown there, erased; anything else is left.
    if (plain_blank(t) && can_erase(t.look.bg) && !el_.empty()) erase(row, col, 1, el_);
}

void TermWriter::erase(int row, int col, int n, const std::string& seq) {
    move_to(row, col);
    set_look(target(row, col));
    out_ += seq;
    // A wide character cut by the end of the erase loses its right half.
    const int after = col + n;
    if (after < cols_ && is_wide(shown(row, after - 1).ch)) {
        shown(row, after) = {};
        auto& d = dirty_[static_cast<std::size_t>(row)];
        d.second = std::max(d.second, after);
    }
    for (int c = col; c < col + n; ++c) shown(row, c) = {U' ', {-1, cur_.bg, false, false}};
}

void TermWriter::move_to(int row, int col) {
    if (row == crow_ && col == ccol_) return;
    std::string best = expand(tiparm(cup_, row, col));
    auto consider = [&](std::string s) {
        if (!s.empty() && s.size() < best.size()) best = std::move(s);
    };
    if (row == 0 && col == 0) consider(home_);
    if (row == crow_) {
        if (hpa_) consider(expand(tiparm(hpa_, col)));
        // The start of the row is known even where the column is not.
        if (!cr_.empty() && col == 0) consider(cr_);
        if (!cr_.empty() && col > 0 && cuf_) consider(cr_ + expand(tiparm(cuf_, col)));
    }
    // To the next row by a line feed, except at the region's bottom, where
    // it would scroll; the column from the start of the row, or set at once.
    if (crow_ >= 0 && row == crow_ + 1 && crow_ != region_bottom_ && !cud1_.empty()) {
        if (hpa_) consider(cud1_ + expand(tiparm(hpa_, col)));
        if (!cr_.empty() && col == 0) consider(cr_ + cud1_);
        if (!cr_.empty() && col > 0 && cuf_) consider(cr_ + cud1_ + expand(tiparm(cuf_, col)));
    }
    if (row == crow_ && ccol_ >= 0) {
        if (col > ccol_) {
            if (cuf_) consider(expand(tiparm(cuf_, col - ccol_)));
            // Writing again what the cells between show, if that needs no
            // change of attributes.
            std::string again;
            bool ok = cur_known_;
            for (int c = ccol_; ok && c < col && again.size() < best.size(); ++c) {
                const Shown& s = shown(row, c);
                ok = same(s, {s.ch, cur_}) && s.ch < kTrail;
                append_utf8(again, s.ch);
            }
            if (ok) consider(std::move(again));
        } else {
            if (col == ccol_ - 1) consider(cub1_);
            if (cub_) consider(expand(tiparm(cub_, ccol_ - col)));
        }
    }
    out_ += best;
    crow_ = row;
    ccol_ = col;
}

void TermWriter::move_to_row(int row) {
    if (row == crow_) return;
    // A step up or down stops at the scroll region's margin when it starts
    // inside the region.
    const bool stopped = region_bottom_ < 0 || (row > crow_ ? crow_ <= region_bottom_ && row > region_bottom_
                                                            : crow_ >= region_top_ && row < region_top_);
    if (crow_ >= 0 && !stopped) {
        const char* step = row > crow_ ? cud_ : cuu_;
        std::string rel = step ? expand(tiparm(step, row > crow_ ? row - crow_ : crow_ - row)) : "";
        std::string abs = row == 0 && !home_.empty() ? home_ : expand(tiparm(cup_, row, 0));
        if (!rel.empty() && rel.size() < abs.size()) {
            out_ += rel;   // the column stays as it was
            crow_ = row;
            return;
        }
    }
    move_to(row, 0);
}

void TermWriter::set_look(const Shown& cell) {
    const CellLook& want = cell.look;
    // A blank's foreground (and bold) cannot be seen; in reverse video its
    // background cannot.
    const bool fg_free = plain_blank(cell);
    const bool bg_free = cell.ch == U' ' && want.rev;
    sgr_at_ = std::string::npos;
    if (!cur_known_ || (cur_.rev && !want.rev) || (cur_.bold && !want.bold && !fg_free) ||
        (cur_.underline && !want.underline) ||
        (!fg_free && want.fg < 0 && cur_.fg >= 0) || (!bg_free && want.bg < 0 && cur_.bg >= 0)) {
        out_ += sgr0_.empty() ? op_ : sgr0_;
        cur_ = {};
        cur_known_ = true;
    }
    if (want.bold && !cur_.bold && !fg_free) {
        add_sgr(bold_);
        cur_.bold = true;
    }
    if (want.rev && !cur_.rev) {
        add_sgr(rev_);
        cur_.rev = true;
    }
    if (want.underline && !cur_.underline) {
        add_sgr(smul_);
        cur_.underline = true;
    }
    if (!fg_free && want.fg != cur_.fg) {
        add_sgr(setaf_[want.fg & 15]);
        cur_.fg = want.fg;
    }
    if (!bg_free && want.bg != cur_.bg) {
        add_sgr(setab_[want.bg & 15]);
        cur_.bg = want.bg;
    }
}

void TermWriter::add_sgr(const std::string& seq) {
    bool plain = plain_sgr(seq);
    if (plain && sgr_at_ == out_.size()) {
        out_.back() = ';';
        out_.append(seq, 2);
    } else {
        out_ += seq;
    }
    sgr_at_ = plain ? out_.size() : std::string::npos;
}

}  // namespace con
