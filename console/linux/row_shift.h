#pragma once
// Finding the rows of a new frame that the terminal already shows a few
// rows higher or lower: a band of them is moved there by the terminal
// (deleting and inserting lines) and only the rows that came in are
// written, where that costs less than writing the rows again.

namespace con {

// Rows top..bottom move `by` rows: up when positive (rows come in at the
// bottom of the band), down when negative (they come in at its top).
struct RowShift {
    int top = 0, bottom = -1;
    int by = 0;      // 0: no move is worth it
    long gain = 0;   // what it saves, in the units of the costs
};

// The best single move over `rows` rows, by at most `most` rows either way.
//   same_row(r, s): the new row r is exactly what shown row s shows;
//   stay_cost(r): the cost of writing row r over what row r shows;
//   fresh_cost(r): the cost of writing row r over a blank row;
//   overhead(shift): the cost of the move itself.
// A band is a run of rows that the move makes right, widened by the rows
// that come in; its gain is what those rows cost now less what they cost
// after the move.  A run of rows that are right already is no band.
template <class SameRow, class StayCost, class FreshCost, class Overhead>
RowShift best_row_shift(int rows, int most, SameRow same_row, StayCost stay_cost, FreshCost fresh_cost,
                        Overhead overhead) {
    RowShift best;
    for (int by = -most; by <= most; ++by) {
        if (by == 0) continue;
        const int n = by > 0 ? by : -by;
        int r = by > 0 ? 0 : n;          // the first row whose source is on screen
        const int end = by > 0 ? rows - n : rows;
        while (r < end) {
            if (!same_row(r, r + by)) {
                ++r;
                continue;
            }
            const int first = r;
            long gain = 0;
            for (; r < end && same_row(r, r + by); ++r) gain += stay_cost(r);
            const int last = r - 1;
            if (gain <= 0) continue;   // rows right already: nothing to move
            RowShift s;
            s.by = by;
            s.top = by > 0 ? first : first - n;
            s.bottom = by > 0 ? last + n : last;
            const int fresh_top = by > 0 ? last + 1 : s.top;
            for (int f = fresh_top; f < fresh_top + n; ++f) gain += stay_cost(f) - fresh_cost(f);
            s.gain = gain - overhead(s);
            if (s.gain > best.gain) best = s;
        }
    }
    return best;
}

// The best move of rows first..last together, by at most `most` rows
// either way, where no row need be the same as before: each lands over a
// row like it (a page moved on by a page whose lines repeat their shape),
// and only the cells that differ are written.
//   over_cost(r, s): the cost of writing the new row r over shown row s.
template <class OverCost, class StayCost, class FreshCost, class Overhead>
RowShift best_alike_shift(int first, int last, int most, OverCost over_cost, StayCost stay_cost,
                          FreshCost fresh_cost, Overhead overhead) {
    RowShift best;
    long before = 0;
    for (int r = first; r <= last; ++r) before += stay_cost(r);
    for (int by = -most; by <= most; ++by) {
        if (by == 0) continue;
        RowShift s;
        s.top = first;
        s.bottom = last;
        s.by = by;
        long after = overhead(s);
        for (int r = first; r <= last && after < before; ++r)
            after += r + by >= first && r + by <= last ? over_cost(r, r + by) : fresh_cost(r);
        s.gain = before - after;
        if (s.gain > best.gain) best = s;
    }
    return best;
}

}  // namespace con
