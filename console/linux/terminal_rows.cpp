// The writer's row moves: bands of rows that the terminal shows a few rows
// off from where they are wanted are moved by the terminal (in a scroll
// region, or by deleting and inserting lines) where that costs less than
// writing them again (row_shift.h finds the move).
#include "console/linux/terminal_writer.h"

#include <algorithm>

#include "console/linux/row_shift.h"

#include "console/linux/terminal_curses.h"

namespace con {
namespace {

// Bands of rows move at most twice an update: a screen seldom has more
// parts that scroll.
constexpr int kShiftPasses = 2;

// The fill of new lines that are left as they come, not known.
constexpr int kUnknownFill = -2;

// The cost of a move that cannot be made.
constexpr long kCannot = 1L << 40;

}  // namespace

void TermWriter::shift_rows() {
    if (cup_ == nullptr || (!by_region_ && !by_lines_)) return;
    // A move pays only where several rows changed.
    int changed = 0;
    for (int r = 0; r < rows_; ++r) changed += row_changed(r);
    if (changed < 2) return;
    std::vector<std::uint64_t> wanted, seen;
    std::vector<long> stay(static_cast<std::size_t>(rows_)), fresh(stay.size());
    for (int pass = 0; pass < kShiftPasses; ++pass) {
        row_keys(wanted, seen);
        // Costs are worked out when asked.
        std::fill(stay.begin(), stay.end(), -1);
        std::fill(fresh.begin(), fresh.end(), -1);
        // Rows are matched by their numbers alone while the move is looked
        // for; the rows of the one chosen are then checked cell by cell.
        auto same_row = [&](int r, int from) {
            return wanted[static_cast<std::size_t>(r)] == seen[static_cast<std::size_t>(from)];
        };
        auto stay_cost = [&](int r) {
            long& c = stay[static_cast<std::size_t>(r)];
            if (c < 0) c = row_changed(r) ? row_cost(r, r, -1) : 0;
            return c;
        };
        auto fresh_cost = [&](int r) {
            long& f = fresh[static_cast<std::size_t>(r)];
            if (f < 0) f = row_cost(r, -1, fresh_unknown_ ? kUnknownFill : fill_colour(r, r));
            return f;
        };
        auto overhead = [&](const RowShift& s) { return shift_overhead(s); };
        fresh_unknown_ = false;
        RowShift best = best_row_shift(rows_, rows_ - 1, same_row, stay_cost, fresh_cost, overhead);
        bool unknown = false, exact = true;
        if (!bce_) {
            // Without bce the new lines may also be left as they come (in the
            // terminal's own colours, or in the background in force where
            // it erases in colour after all) and every cell of them written.
            fresh_unknown_ = true;
            std::fill(fresh.begin(), fresh.end(), -1);
            const RowShift as_they_come = best_row_shift(rows_, rows_ - 1, same_row, stay_cost, fresh_cost, overhead);
            unknown = as_they_come.gain > best.gain;
            if (unknown) best = as_they_come;
        }
        // Where the rows that match leave much to write, the changed rows
        // are tried over rows like them.
        int first = 0, last = rows_ - 1;
        while (first < last && !row_changed(first)) ++first;
        while (last > first && !row_changed(last)) --last;
        long left = -best.gain;
        for (int r = first; r <= last; ++r) left += stay_cost(r);
        if (last - first >= 2 && left > 8L * cols_) {
            auto over_cost = [&](int r, int from) { return row_cost(r, from, -1); };
            for (bool as_they_come : {false, true}) {
                if (as_they_come && bce_) break;
                fresh_unknown_ = as_they_come;
                std::fill(fresh.begin(), fresh.end(), -1);
                const RowShift alike =
                    best_alike_shift(first, last, last - first, over_cost, stay_cost, fresh_cost, overhead);
                if (alike.gain > best.gain) best = alike, unknown = as_they_come, exact = false;
            }
        }
        fresh_unknown_ = unknown;
        if (best.by == 0 || (exact && !moves_right(best))) return;
        apply_shift(best);
    }
}

bool TermWriter::moves_right(const RowShift& s) const {
    const int n = s.by > 0 ? s.by : -s.by;
    const int first = s.by > 0 ? s.top : s.top + n;   // the rows that take a shown row
    for (int r = first; r < first + (s.bottom - s.top + 1 - n); ++r) {
        for (int c = 0; c < cols_; ++c)
            if (!same(shown(r + s.by, c), target(r, c))) return false;
    }
    return true;
}

void TermWriter::row_keys(std::vector<std::uint64_t>& wanted, std::vector<std::uint64_t>& seen) const {
    // A blank by what of it shows, as same() compares.
    auto cell_key = [](const Shown& c) -> std::uint64_t {
        if (plain_blank(c)) return 0x100u + static_cast<std::uint64_t>(c.look.bg + 1);
        if (c.ch == U' ' && !c.look.underline) return 0x200u + static_cast<std::uint64_t>(c.look.fg + 1) * 2 + c.look.bold;
        return (static_cast<std::uint64_t>(c.ch) << 20) ^ (static_cast<std::uint64_t>(c.look.fg + 1) << 12) ^
               (static_cast<std::uint64_t>(c.look.bg + 1) << 4) ^ (c.look.bold ? 2u : 0u) ^ (c.look.rev ? 1u : 0u) ^
               (c.look.underline ? 4u : 0u);
    };
    constexpr std::uint64_t kStart = 1469598103934665603u, kPrime = 1099511628211u;   // FNV-1a
    wanted.assign(static_cast<std::size_t>(rows_), 0);
    seen.assign(wanted.size(), 0);
    for (int r = 0; r < rows_; ++r) {
        std::uint64_t s = kStart;
        bool known = true;
        for (int c = 0; c < cols_; ++c) {
            s = (s ^ cell_key(shown(r, c))) * kPrime;
            known = known && shown(r, c).ch != 0;
        }
        // A row with no change wanted is what it shows.
        std::uint64_t w = s;
        if (row_changed(r) || !known) {
            w = kStart;
            for (int c = 0; c < cols_; ++c) w = (w ^ cell_key(target(r, c))) * kPrime;
        }
        wanted[static_cast<std::size_t>(r)] = w;
        seen[static_cast<std::size_t>(r)] = known ? s : ~w;   // an unknown row matches nothing
    }
}

std::string TermWriter::region_reset() const {
    return csr_ != nullptr ? expand(tiparm(csr_, 0, rows_ - 1)) : std::string();
}

void TermWriter::set_region(int top, int bottom) {
    out_ += expand(tiparm(csr_, top, bottom));
    region_top_ = top;
    region_bottom_ = bottom;
    crow_ = ccol_ = -1;   // most terminals home the cursor; not all
}

long TermWriter::shift_overhead(const RowShift& s) const {
    // Without bce new lines come in the terminal's own colours: the
    // attributes go off for them and are set again after.
    const long look = bce_ || fresh_unknown_ ? 0 : static_cast<long>(sgr0_.size() + std::max(rev_.size(), setab_[0].size()));
    return look + move_overhead(s);
}

long TermWriter::move_overhead(const RowShift& s) const {
    const long in_r = region_bytes(s), by_l = lines_bytes(s);
    // A move the terminal cannot make costs more than any could gain.
    if (in_r < 0 && by_l < 0) return kCannot;
    return in_r < 0 ? by_l : by_l < 0 ? in_r : std::min(in_r, by_l);
}

long TermWriter::region_bytes(const RowShift& s) const {
    // Lines scrolled off the whole screen would go to the terminal's history.
    if (!by_region_ || (s.by > 0 && s.top == 0 && s.bottom == rows_ - 1)) return -1;
    // The region set (which loses the cursor) unless it is set already,
    // the cursor to its edge, the lines scrolled in there.
    const int n = s.by > 0 ? s.by : -s.by;
    const auto edge = static_cast<std::size_t>(s.by > 0 ? s.bottom : s.top);
    long bytes = static_cast<long>(scroll_op(n, s.by > 0).size());
    if (region_top_ != s.top || region_bottom_ != s.bottom)
        bytes += static_cast<long>(expand(tiparm(csr_, s.top, s.bottom)).size()) + row_move_bytes_[edge];
    else if (crow_ != static_cast<int>(edge))
        bytes += row_move_bytes_[edge];
    // A region that cannot stay is reset, and the cursor placed again.
    if (!keeps_region_) bytes += static_cast<long>(region_reset().size()) + row_move_bytes_[edge];
    return bytes;
}

long TermWriter::lines_bytes(const RowShift& s) const {
    if (!by_lines_) return -1;
    // One of the two at the band's top, the other where the rows under it
    // begin to move back, when there are any; lines move across the whole
    // screen only.
    const auto n = static_cast<std::size_t>(s.by > 0 ? s.by : -s.by);
    const auto& first = s.by > 0 ? delete_bytes_ : insert_bytes_;
    const auto& second = s.by > 0 ? insert_bytes_ : delete_bytes_;
    long bytes = row_move_bytes_[static_cast<std::size_t>(s.top)] + first[n];
    if (s.bottom < rows_ - 1) bytes += row_move_bytes_[static_cast<std::size_t>(s.bottom) + 1 - n] + second[n];
    if (!whole_region()) bytes += static_cast<long>(region_reset().size());
    return bytes;
}

void TermWriter::apply_shift(const RowShift& s) {
    const int n = s.by > 0 ? s.by : -s.by;
    const int fresh_top = s.by > 0 ? s.bottom - n + 1 : s.top;   // the rows that come in
    const bool below = s.bottom < rows_ - 1;                     // rows under the band stay
    // The new lines are blanked in the background in force (or the
    // terminal's own): the one most of them want.
    if (!fresh_unknown_)
        set_look({U' ', {-1, static_cast<std::int8_t>(fill_colour(fresh_top, fresh_top + n - 1)), false, false}});
    const long in_r = region_bytes(s), by_l = lines_bytes(s);
    const bool in_region = in_r >= 0 && (by_l < 0 || in_r <= by_l);
    if (in_region) {
        // The band alone scrolls, inside a region over it, which stays for
        // the band's next move where the terminal allows.
        if (region_top_ != s.top || region_bottom_ != s.bottom) set_region(s.top, s.bottom);
        move_to_row(s.by > 0 ? s.bottom : s.top);
        out_ += scroll_op(n, s.by > 0);
        ccol_ = -1;
        if (!keeps_region_) set_region(0, rows_ - 1);
    } else if (s.by > 0) {
        if (!whole_region()) set_region(0, rows_ - 1);
        // Deleting lines pulls those under them up, inserting pushes them
        // down again: together they move the band alone.
        move_to_row(s.top);
        out_ += lines_op(dl1_, dl_, n);
        ccol_ = -1;
        if (below) {
            move_to_row(fresh_top);
            out_ += lines_op(il1_, il_, n);
        }
    } else {
        if (!whole_region()) set_region(0, rows_ - 1);
        if (below) {
            move_to_row(s.bottom - n + 1);
            out_ += lines_op(dl1_, dl_, n);
            ccol_ = -1;
        }
        move_to_row(s.top);
        out_ += lines_op(il1_, il_, n);
    }
    ccol_ = -1;   // the row stays; the column is the terminal's choice
    const auto width = static_cast<std::ptrdiff_t>(cols_);
    auto row_at = [&](int r) { return shown_.begin() + r * width; };
    if (s.by > 0) {
        std::copy(row_at(s.top + n), row_at(s.bottom + 1), row_at(s.top));
    } else {
        std::copy_backward(row_at(s.top), row_at(s.bottom - n + 1), row_at(s.bottom + 1));
    }
    // A terminal that keeps lines below the screen brings them back where
    // no line was inserted after the delete.
    const bool unknown = fresh_unknown_ || (kept_below_ && s.by > 0 && !below && !in_region);
    const Shown blank = unknown ? Shown{} : Shown{U' ', {-1, cur_.bg, false, false}};
    std::fill(row_at(fresh_top), row_at(fresh_top + n), blank);
    // Every row of the band is looked at again: a row moved over one like
    // it has cells to write.
    for (int r = s.top; r <= s.bottom; ++r) dirty_[static_cast<std::size_t>(r)] = {0, cols_ - 1};
}

long TermWriter::row_cost(int row, int from, int fill) const {
    const Shown blank = fill == kUnknownFill ? Shown{} : Shown{U' ', {-1, static_cast<std::int8_t>(fill), false, false}};
    long cost = 0;
    bool run = false;   // in a stretch of differing cells
    int blanks = 0;     // erasable blanks at the end of the stretch
    for (int c = 0; c < cols_; ++c) {
        const Shown& t = target(row, c);
        if (same(from < 0 ? blank : shown(from, c), t)) {
            run = false;
            blanks = 0;
            continue;
        }
        if (!run) cost += 4;   // the cursor moved there
        run = true;
        if (plain_blank(t) && can_erase(t.look.bg)) {
            if (blanks++ < 4) ++cost;   // past a few, erased at once
        } else {
            blanks = 0;
            ++cost;
        }
    }
    return cost;
}

int TermWriter::fill_colour(int first, int last) const {
    if (!bce_) return -1;
    // The colour most blanks want, or that of the row's ends (a border
    // the terminal then shows already), whichever leaves less to write.
    int best = blank_colour(first, last);
    long best_cost = -1;
    for (int c : {best, static_cast<int>(target(first, 0).look.bg), static_cast<int>(target(first, cols_ - 1).look.bg)}) {
        long cost = 0;
        for (int r = first; r <= last; ++r) cost += row_cost(r, -1, c);
        if (best_cost < 0 || cost < best_cost) best = c, best_cost = cost;
    }
    return best;
}

int TermWriter::blank_colour(int first, int last) const {
    std::array<int, 17> count {};
    for (int r = first; r <= last; ++r) {
        for (int c = 0; c < cols_; ++c) {
            const Shown& t = target(r, c);
            if (plain_blank(t)) ++count[static_cast<std::size_t>(t.look.bg + 1)];
        }
    }
    return static_cast<int>(std::max_element(count.begin(), count.end()) - count.begin()) - 1;
}

std::string TermWriter::lines_op(const std::string& one, const char* many, int n) const {
    std::string by_one;
    if (!one.empty()) {
        for (int i = 0; i < n; ++i) by_one += one;
    }
    if (many == nullptr) return by_one;
    std::string at_once = expand(tiparm(many, n));
    return by_one.empty() || at_once.size() < by_one.size() ? at_once : by_one;
}

}  // namespace con
