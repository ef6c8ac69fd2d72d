// The terminal platform's drawing: the TextScreen mirrored into the 80x25
// field, centred in the border colour, its blinking cells flipped, and the
// message a too small terminal gets instead.
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "console/linux/terminal.h"
#include "console/platform/small_message.h"
#include "console/linux/terminal_glyphs.h"
#include "console/linux/terminal_signals.h"
#include "console/linux/terminal_writer.h"
#include "console/platform/console_state.h"

#include "console/linux/terminal_curses.h"

namespace con {

void TerminalPlatform::apply_size() {
    winsize ws {};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
        set_window_size(ws.ws_col, ws.ws_row);
    } else if (rows_ == 0) {
        // No size from the system: the entry's, else the usual one.
        const int entry_rows = tigetnum("lines"), entry_cols = tigetnum("cols");
        set_window_size(entry_cols > 0 ? entry_cols : 80, entry_rows > 0 ? entry_rows : 24);
    } else {
        set_window_size(cols_, rows_);
    }
    // The terminal may have reflowed whatever it showed: nothing is known.
    out_->resize(rows_, cols_);
    prepare_reset(out_->region_reset());
}

void TerminalPlatform::paint_cell(int index, const Cell& cell, bool blink_shown) {
    if (draws_text_ && !cell.plain()) {
        paint_text(index, cell, blink_shown);
        return;
    }
    char32_t ch = static_cast<char32_t>(g_glyph[cell.ch]);
    if (cell.blink() && !blink_shown) ch = U' ';
    const CellLook look = look_of(cell, ch);
    out_->put(top_ + index / kCols, left_ + index % kCols, ch, look);
    // Written over a wide character's right half: its left one is now a
    // character of one cell.
    if (draws_text_ && index % kCols > 0) {
        const Cell& before = screen().cells()[static_cast<std::size_t>(index - 1)];
        if (!before.plain() && !before.wide_trail()) paint_text(index - 1, before, blink_shown);
    }
}

void TerminalPlatform::paint_text(int index, const Cell& cell, bool blink_shown) {
    const CellGrid& cells = screen().cells();
    const int row = top_ + index / kCols, col = left_ + index % kCols;
    const bool first = index % kCols == 0;
    if (cell.wide_trail()) {
        // Drawn with its left half; one with none is a blank.
        const Cell& lead = cells[static_cast<std::size_t>(first ? index : index - 1)];
        if (!first && !lead.plain() && !lead.wide_trail()) {
            paint_text(index - 1, lead, blink_shown);
            return;
        }
        char32_t blank = U' ';
        out_->put(row, col, blank, look_of(cell, blank));
        return;
    }
    const bool wide = index % kCols + 1 < kCols && cells[static_cast<std::size_t>(index + 1)].wide_trail();
    char32_t seen = U'x';   // the look may hide the cell's character
    const CellLook look = look_of(cell, seen);
    const std::string& text = screen().text_of(cell);
    if ((cell.blink() && !blink_shown) || seen == U' ' || !cell_fits(text, wide)) {
        char32_t ch = seen == U' ' || (cell.blink() && !blink_shown) ? U' ' : static_cast<char32_t>(g_glyph[cell.ch]);
        out_->put(row, col, ch, look);
        if (wide) {
            char32_t blank = U' ';
            out_->put(row, col + 1, blank, look);
        }
        return;
    }
    out_->put_text(row, col, text, wide, look);
}

CellLook TerminalPlatform::look_of(const Cell& cell, char32_t& ch) const {
    int fg = cell.fg();
    int bg = cell.bg();
    CellLook look;
    switch (colours_) {
    case Colours::Sixteen:
        if (fg == 0 && bg == 0) {
            fg = 7;
            ch = U' ';
        }
        look.fg = static_cast<std::int8_t>(ansi16(fg));
        look.bg = static_cast<std::int8_t>(kAnsi[bg]);
        break;
    case Colours::Eight:
        if ((fg & 7) == 0 && bg == 0) {
            // Black on black is a blank; grey on black is drawn plain
            // white (bold black stays black on some terminals).
            if (fg == 0) ch = U' ';
            fg = 7;
        }
        look.bold = fg & 8;
        look.fg = static_cast<std::int8_t>(kAnsi[fg & 7]);
        look.bg = static_cast<std::int8_t>(kAnsi[bg]);
        break;
    case Colours::None:
        // As on the PC's monochrome display: bright text in bold, black on
        // light grey in reverse video, foreground 1 (blue) underlined, black
        // on black not seen.  A background other than black or blue (the
        // dark ones) is a field in reverse video too, and so is dark text on
        // any background, so that a bar or a marked line still stands out.
        if (fg == 0 && bg == 0) ch = U' ';
        look.bold = fg & 8;
        look.rev = bg >= 2 || (bg != 0 && (fg & 7) == 0);
        look.underline = (fg & 7) == 1 && !look.rev;
        break;
    }
    return look;
}

void TerminalPlatform::paint_border(bool whole_screen) {
    constexpr std::int8_t kWhite = 7;   // the terminal's number
    int b = screen().border();
    CellLook look;
    if (colours_ == Colours::Sixteen && border_pairs_) {
        look = {kWhite, static_cast<std::int8_t>(ansi16(b & 15)), false, false};
    } else if (colours_ != Colours::None) {
        look = {kWhite, static_cast<std::int8_t>(kAnsi[b & 7]), false, false};
    }
    // Blanking the screen in the border's colour leaves only the field to draw.
    if (whole_screen) out_->clear(look);
    for (int r = 0; r < rows_; ++r) {
        bool field_row = r >= top_ && r < top_ + kRows;
        for (int c = 0; c < cols_; ++c) {
            if (field_row && c >= left_ && c < left_ + kCols) {
                c = left_ + kCols - 1;
                continue;
            }
            out_->put(r, c, U' ', look);
        }
    }
    drawn_border_ = b;
}

void TerminalPlatform::paint_small_message() {
    HeldStops held;
    out_->clear({});
    const std::vector<MessageLine> message = small_window_message("terminal", cols_, rows_);
    for (const MessageLine& line : message)
        for (std::size_t i = 0; i < line.text.size(); ++i)
            out_->put(line.row, line.col + static_cast<int>(i), static_cast<unsigned char>(line.text[i]), {});
    out_->want_cursor(false);
    out_->flush(std::min(message.back().row, rows_ - 1), 0);
}

bool TerminalPlatform::catch_up_with_host() {
    const bool resumed = g_resumed;
    if (resumed) {
        g_resumed = 0;
        write_all(resume_);
    }
    if (!resumed && !g_resized) return false;
    g_resized = 0;
    apply_size();
    return true;
}

void TerminalPlatform::update_host() {
    // From the look at the terminal to the frame's last byte a stop waits:
    // a frame begun for the program's screen is not finished on the
    // shell's after a resume.  While the program is held at the small
    // terminal's message, it may be stopped.
    HeldStops held;
    for (;;) {
        catch_up_with_host();
        if (!small_) break;
        held.release();
        hold_while_small();
        held.hold();
    }

    const TextScreen& s = screen();
    const bool phase = blink_shown_at(now());
    // Texts renumbered: the cells drawn are not known by their numbers.
    const bool full = full_redraw_ || s.text_epoch() != drawn_text_epoch_;
    drawn_text_epoch_ = s.text_epoch();
    const bool changed = full || s.generation() != drawn_generation_;
    const bool flip = drawn_.flipped(phase);
    const int crow = s.abs_row();
    const int ccol = std::min(s.abs_col(), kCols);
    const bool moved = crow != cursor_row_ || ccol != cursor_col_;
    const bool border = s.border() != drawn_border_;
    const bool cursor_seen = s.cursor_shown() != out_->cursor_wanted();
    if (!changed && !flip && !moved && !border && !cursor_seen) return;
    out_->want_cursor(s.cursor_shown());

    if (full || border) paint_border(full);
    // A program that rewrites the same text moves the generation without
    // changing a cell: then nothing reaches the terminal.
    bool painted = full || border;
    if (changed || flip) {
        const bool content = drawn_.update(s.cells(), phase, full, [&](int i, const Cell& c) {
            paint_cell(i, c, phase);
            painted = true;
        });
        drawn_generation_ = s.generation();
        if (content) quiet_since_ = now();
    }
    full_redraw_ = false;
    if (!painted && !moved && !cursor_seen) return;
    cursor_row_ = crow;
    cursor_col_ = ccol;
    out_->flush(top_ + crow - 1, left_ + ccol - 1);
}

}  // namespace con
