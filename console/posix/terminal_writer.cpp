// The cell writer: what the terminal shows, and the least that changes it.
#include "console/posix/terminal_writer.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "console/posix/row_shift.h"
#include "console/posix/terminal_glyphs.h"
#include "console/posix/terminal_signals.h"
#include "console/screen/box_lines.h"
#include "console/screen/cp437.h"

#include "console/posix/terminal_curses.h"

namespace con {
namespace {

// tputs hands each byte to a plain function: this is where they go.
std::string* g_sink = nullptr;
int to_sink(int c) {
    g_sink->push_back(static_cast<char>(c));
    return c;
}

// Colour changes of the form ESC [ numbers m can share one sequence.
bool plain_sgr(std::string_view s) {
    if (s.size() < 4 || s.substr(0, 2) != "\x1b[" || s.back() != 'm') return false;
    return s.substr(2, s.size() - 3).find_first_not_of("0123456789;") == std::string_view::npos;
}

// The older setf/setb number the colours with blue and red (and cyan and
// yellow) swapped.
int old_colour_number(int c) { return (c & 10) | ((c & 1) << 2) | ((c & 4) >> 2); }

// Bands of rows move at most twice an update: a screen seldom has more
// parts that scroll.
constexpr int kShiftPasses = 2;

// The fill of new lines that are left as they come, not known.
constexpr int kUnknownFill = -2;

// The cost of a move that cannot be made.
constexpr long kCannot = 1L << 40;

}  // namespace

std::string expand(const char* s) {
    std::string out;
    if (s == nullptr || s == reinterpret_cast<char*>(-1)) return out;
    g_sink = &out;
    tputs(s, 1, to_sink);
    g_sink = nullptr;
    return out;
}

const char* capability(const char* name) {
    char* s = tigetstr(name);
    return s == nullptr || s == reinterpret_cast<char*>(-1) ? nullptr : s;
}

void write_all(std::string_view s) {
    // A stop waits until all of it is written.
    HeldStops held;
    while (!s.empty()) {
        ssize_t n = write(STDOUT_FILENO, s.data(), s.size());
        if (n > 0) {
            s.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EINTR) {
        } else if (n < 0 && errno == EAGAIN) {
            pollfd pfd {STDOUT_FILENO, POLLOUT, 0};
            poll(&pfd, 1, 100);
        } else {
            return;   // the terminal has gone
        }
    }
}

TermWriter::TermWriter(bool colours, bool pc_rgb) {
    cup_ = capability("cup");
    hpa_ = capability("hpa");
    cuf_ = capability("cuf");
    cub_ = capability("cub");
    ech_ = capability("ech");
    cud_ = capability("cud");
    cuu_ = capability("cuu");
    cub1_ = expand(capability("cub1"));
    cud1_ = expand(capability("cud1"));
    home_ = expand(capability("home"));
    cr_ = expand(capability("cr"));
    dl1_ = expand(capability("dl1"));
    il1_ = expand(capability("il1"));
    dl_ = capability("dl");
    il_ = capability("il");
    kept_below_ = tigetflag("db") > 0;
    csr_ = capability("csr");
    ind_ = expand(capability("ind"));
    ri_ = expand(capability("ri"));
    indn_ = capability("indn");
    rin_ = capability("rin");
    by_lines_ = (!dl1_.empty() || dl_ != nullptr) && (!il1_.empty() || il_ != nullptr);
    by_region_ = csr_ != nullptr && !ind_.empty() && !ri_.empty();
    el_ = expand(capability("el"));
    clear_ = expand(capability("clear"));
    sgr0_ = expand(capability("sgr0"));
    op_ = expand(capability("op"));
    // Bold and reverse can only be used where they can be turned off again.
    if (!sgr0_.empty()) {
        bold_ = expand(capability("bold"));
        rev_ = expand(capability("rev"));
        smul_ = expand(capability("smul"));
    }
    rmam_ = expand(capability("rmam"));
    smam_ = expand(capability("smam"));
    civis_ = expand(capability("civis"));
    cnorm_ = expand(capability("cnorm"));
    bce_ = tigetflag("bce") > 0;
    corner_wraps_ = tigetflag("am") > 0 && tigetflag("xenl") <= 0;
    // Where writing a row's last cell wraps at once, the last cell of a
    // region's bottom row would scroll the region: the region goes after
    // the move.
    keeps_region_ = by_region_ && !corner_wraps_;
    insert_char_ = expand(capability("ich1"));
    if (insert_char_.empty() && capability("ich") != nullptr) insert_char_ = expand(tiparm(capability("ich"), 1));
    smir_ = expand(capability("smir"));
    rmir_ = expand(capability("rmir"));
    if (colours) {
        const char* af = capability("setaf");
        const char* ab = capability("setab");
        bool old = af == nullptr || ab == nullptr;
        if (old) {
            af = capability("setf");
            ab = capability("setb");
        }
        if (af != nullptr && ab != nullptr) {
            for (int c = 0; c < 16; ++c) {
                int n = old ? old_colour_number(c) : c;
                setaf_[c] = expand(tiparm(af, n));
                setab_[c] = expand(tiparm(ab, n));
            }
        }
    }
    pc_rgb_ = has_colours() && pc_rgb;
    if (pc_rgb_) {
        // The terminal's colour c is sent as the PC's colour that it stands for.
        for (int pc = 0; pc < 16; ++pc) {
            const std::uint32_t v = kPcColours[static_cast<std::size_t>(pc)];
            const std::string rgb = std::to_string(v >> 16) + ";" + std::to_string((v >> 8) & 0xff) + ";" +
                                    std::to_string(v & 0xff) + "m";
            const auto c = static_cast<std::size_t>(ansi16(pc));
            setaf_[c] = "\x1b[38;2;" + rgb;
            setab_[c] = "\x1b[48;2;" + rgb;
        }
    }
}

std::string TermWriter::look_codes(CellLook look) const {
    std::string s = plain_codes();
    if (look.bold) s += bold_;
    if (look.rev) s += rev_;
    if (look.underline) s += smul_;
    if (look.fg >= 0) s += setaf_[static_cast<std::size_t>(look.fg & 15)];
    if (look.bg >= 0) s += setab_[static_cast<std::size_t>(look.bg & 15)];
    return s;
}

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
    if (!has_colours()) look.fg = look.bg = -1;
    if (bold_.empty()) look.bold = false;
    if (rev_.empty()) look.rev = false;
    if (smul_.empty()) look.underline = false;
    Shown& t = target(row, col);
    t = {ch, look};
    if (same(shown(row, col), t)) return;
    auto& d = dirty_[static_cast<std::size_t>(row)];
    d.first = std::min(d.first, col);
    d.second = std::max(d.second, col);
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

int TermWriter::draw(int row, int col) {
    const Shown& t = target(row, col);
    // A run of blanks may be cheaper erased than written.
    if (plain_blank(t) && can_erase(t.look.bg)) {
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
    move_to(row, col);
    set_look(t);
    append_utf8(out_, t.ch);
    shown(row, col) = {t.ch, cur_};
    // At the last column the cursor waits at the margin, or has wrapped.
    // With `xenl` it waits on the row: the row stays known.
    if (++ccol_ >= cols_) {
        ccol_ = -1;
        if (corner_wraps_) crow_ = -1;
    }
    return col + 1;
}

void TermWriter::draw_corner(int row, int col) {
    const Shown& t = target(row, col);
    if (!rmam_.empty() && !smam_.empty()) {
        move_to(row, col);
        set_look(t);
        out_ += rmam_;
        append_utf8(out_, t.ch);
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
        append_utf8(out_, t.ch);
        shown(row, col) = {t.ch, cur_};
        ccol_ = col;
        move_to(row, col - 1);
        set_look(left);
        if (!insert_char_.empty()) {
            out_ += insert_char_;
            append_utf8(out_, left.ch);
        } else {
            out_ += smir_;
            append_utf8(out_, left.ch);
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
                ok = same(s, {s.ch, cur_});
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
