#include "reader/viewer.h"

#include <algorithm>
#include <vector>

#include "console/console.h"
#include "reader/config.h"
#include "reader/menumake.h"
#include "reader/music.h"
#include "reader/printing.h"
#include "reader/search.h"

namespace vermo {

namespace {

// g_starts[k] is the file offset of line k * 300 + 1; g_next_line is the
// file line that INFILE gives next.  Buffers only ever start on such lines,
// and every line before the buffer has been read once, so a backward move
// finds its start here.
std::vector<std::uint64_t> g_starts;
std::int64_t g_next_line = 1;
// The chapter's number of lines once its end has been read, else -1.
std::int64_t g_chapter_lines = -1;

// The file has ended after line g_next_line - 1.
void note_end() { g_chapter_lines = g_next_line - 1; }

void note_line_start() {
    if ((g_next_line - 1) % kMoveLines != 0) return;
    const auto k = static_cast<std::size_t>((g_next_line - 1) / kMoveLines);
    if (k == g_starts.size()) g_starts.push_back(INFILE.tell());
}

void read_next(int i) {
    note_line_start();
    read_into(THING[i]);
    THINGBREAK[i].goes_on = INFILE.row_goes_on();
    THINGBREAK[i].blanks = static_cast<std::uint8_t>(std::min<std::size_t>(INFILE.break_blanks(), 255));
    ++g_next_line;
}

void from_start() {
    INFILE.rewind();
    g_next_line = 1;
}

// Places INFILE at file line n (from 1) through the nearest kept offset.
void go_to_line(std::int64_t n) {
    if (g_starts.empty()) {
        from_start();
    } else {
        std::size_t k = static_cast<std::size_t>((n - 1) / kMoveLines);
        if (k >= g_starts.size()) k = g_starts.size() - 1;
        INFILE.seek(g_starts[k]);
        g_next_line = static_cast<std::int64_t>(k) * kMoveLines + 1;
    }
    while (g_next_line < n) {
        note_line_start();
        INFILE.skip_line();
        ++g_next_line;
    }
}

// The file lines after g_next_line - 1, up to n of them, passed over
// without being read into the buffer; the kept offsets as read_next keeps
// them.  Returns how many there were.
std::int64_t pass_over(std::int64_t n) {
    std::int64_t done = 0;
    while (done < n) {
        note_line_start();
        // On to the next line whose offset is kept, or n lines.
        const std::int64_t to_mark = kMoveLines - (g_next_line - 1) % kMoveLines;
        const std::int64_t step = std::min(n - done, to_mark);
        const auto got = static_cast<std::int64_t>(INFILE.skip_lines(static_cast<std::uint64_t>(step)));
        done += got;
        g_next_line += got;
        if (got < step) {
            note_end();
            break;
        }
    }
    return done;
}

// GETMORE for a move whose lines no one will see, since another move follows
// before the page is drawn: the same positions, the lines only counted.
// reload_buffer() then brings in the lines of the last such move.
bool g_buffer_stale = false;
std::int64_t g_passed_moves = 0;
constexpr int kMovesBetweenDiscards = 32;

void pass_more() {
    if (!MORE) return;
    LESS = true;
    DC -= kMoveLines;
    FILECOUNT += kMoveLines;
    g_buffer_stale = true;
    const std::int64_t got = pass_over(kMoveLines);
    if (got < kMoveLines) {
        MORE = false;
        LIMIT = kBufferLines - kMoveLines + static_cast<int>(got);
        MENUBAR();
        DISCARDKEYS();
        return;
    }
    MORE = true;
    // The keys typed meanwhile are thrown away all the same, the last one
    // kept, by the move that finds the end; looking for them after every
    // move of a long chain would cost more than the move.
    if (++g_passed_moves % kMovesBetweenDiscards == 0) DISCARDKEYS();
}

// Reads the buffer's lines again from the kept offset of its first line;
// INFILE ends where the moves left it, after the buffer's last line.
void reload_buffer() {
    if (!g_buffer_stale) return;
    g_buffer_stale = false;
    go_to_line(FILECOUNT - kBufferLines + 1);
    const int last = MORE ? kBufferLines : LIMIT;
    for (int i = 1; i <= last; ++i) read_next(i);
}

// End with the chapter's length known: the moves End would make are
// worked out rather than counted, to the same positions, and only the
// buffer they end with is read, from the kept offset of its first line.  The
// keys typed meanwhile are thrown away, the last one kept, and the status
// lines drawn as the move that finds the end does it.  False, with nothing
// changed, while the length is unknown or the file no longer ends there.
bool end_from_known_length() {
    if (!MORE || g_chapter_lines < 0) return false;
    const std::int64_t after = g_chapter_lines - FILECOUNT;   // lines after the buffer
    if (after < 0) return false;
    // Every move but the last goes on 300 lines; the last finds the end.
    const std::int64_t filecount = FILECOUNT + (after / kMoveLines + 1) * kMoveLines;
    const int limit = kBufferLines - kMoveLines + static_cast<int>(after % kMoveLines);
    // The file must still end where it did.
    go_to_line(filecount - kBufferLines + 1);
    if (pass_over(limit) < limit || !INFILE.at_end()) {
        g_chapter_lines = -1;
        go_to_line(FILECOUNT + 1);   // back after the buffer, for the count
        return false;
    }
    LESS = true;
    MORE = false;
    FILECOUNT = filecount;
    LIMIT = limit;
    DC = limit;   // past 75, where the last move leaves it
    g_buffer_stale = true;
    MENUBAR();
    DISCARDKEYS();
    return true;
}

// The chapter's length from here to its end, counted at once (on the
// machine's cores), with the offsets of the lines where buffers can start
// kept on the way: End then goes there from the known length.
void count_to_end() {
    if (!MORE || g_chapter_lines >= 0) return;
    const std::int64_t here = g_next_line;
    const std::int64_t first = (kMoveLines - (here - 1) % kMoveLines) % kMoveLines;
    std::vector<std::uint64_t> marks;
    const auto lines = static_cast<std::int64_t>(INFILE.count_to_end(static_cast<std::uint64_t>(first), kMoveLines, &marks));
    for (std::size_t j = 0; j < marks.size(); ++j) {
        const std::int64_t line = here + first + static_cast<std::int64_t>(j) * kMoveLines;
        const auto k = static_cast<std::size_t>((line - 1) / kMoveLines);
        if (k > g_starts.size()) break;
        if (k == g_starts.size()) g_starts.push_back(marks[j]);
    }
    g_chapter_lines = here - 1 + lines;
}

constexpr int kPageRows = 24;
constexpr std::size_t kRowWidth = 80;

// The screen rows line i takes when another line follows it.
int rows_taken(int i) { return !INFILE.in_rows() && THING[i].size() == kRowWidth ? 2 : 1; }

// The bottom row filled to its last column, where the cursor's wrap would
// scroll the page: written with the window a row taller.
void write_bottom_row(const Bounded<80>& line) {
    set_window(1, 1, 80, kPageRows + 1);
    con::move_cursor(kPageRows, 1);
    con::write_text(line, false);
    set_window(1, 1, 80, kPageRows);
}

// A page keeps its first line, the 24th above DC, on the first row, so
// where a PC chapter's blank rows leave no room for all 24 lines, its last
// ones are left out.  They are reached by moving on, but at the chapter's
// end DC moves no further: there Down, PgDn and End move the page's top on
// by g_end_shift lines instead, until the chapter's last line shows.
int g_end_shift = 0;

int page_top() { return DC > kPageRows - 1 ? DC - (kPageRows - 1) : 1; }

// The end shift that shows the chapter's last line: 0 but where DC is its
// last line and the page from page_top() does not reach it.
int end_shift_needed() {
    if (DC != LIMIT || INFILE.in_rows()) return 0;
    int top = LIMIT, rows = 1;
    while (top > 1 && rows + rows_taken(top - 1) <= kPageRows) rows += rows_taken(--top);
    return std::max(0, top - page_top());
}

// Down, PgDn and End at the chapter's end; false where DC is not there.
bool shift_at_end(bool all_the_way) {
    const int most = end_shift_needed();
    if (DC != LIMIT || most == 0) return false;
    g_end_shift = all_the_way ? most : std::min(g_end_shift + 1, most);
    return true;
}

// Above 15 becomes 0, below 0 becomes 15.
void wrap(std::int16_t& colour) {
    if (colour > 15) colour = 0;
    if (colour < 0) colour = 15;
}

}  // namespace

void status_line(int fg, std::string_view text) {
    set_window(1, 25, 80, 25);
    con::set_colours(fg, WINBACK);
    con::clear_screen();
    con::write_text(text, false);
    set_window(1, 1, 80, 24);
    con::set_colours(MAINTEXT, MAINBACK);
}

std::size_t line_index_size() { return g_starts.size(); }

void write_line(const Bounded<80>& line, bool line_end) {
    const bool full = line.size() == kRowWidth;
    if (full && line_end && INFILE.in_rows()) {
        con::write_text(line, false);   // the wrap after the last column ends the row
    } else if (full && !line_end && con::cursor_row() == kPageRows) {
        write_bottom_row(line);
    } else {
        con::write_text(line, line_end);
    }
}

int write_lines(int first, int last) {
    int row = con::cursor_row();
    for (int i = first;; ++i) {
        const int taken = rows_taken(i);
        if (i >= last || row + taken > kPageRows) {
            write_line(THING[i], false);
            return i;
        }
        write_line(THING[i], true);
        row += taken;
    }
}

void DISCARDKEYS() {
    const con::KeyCode last = con::discard_keys();
    if (!last.empty()) U = last.code;   // an extended key: its scan code
}

void MENUBAR() {
    wrap(WINBACK);
    wrap(WINTEXT);
    status_line(WINTEXT, "     Use arrows & Page keys. Press <F1> for Help & Options. <Esc> to Quit. ");
}

void WAIT() { status_line(WINTEXT + 16, "                      Loading file, please wait one moment"); }

void forget_chapter_index() {
    g_starts.clear();
    g_chapter_lines = -1;
}

void start_chapter() {
    forget_chapter_index();
    INFILE.set_row_width(kRowWidth);
    GETFIRST();
}

void FIRSTINFO() {
    start_chapter();
    MENUBAR();
    DC = LIMIT > 23 ? 24 : LIMIT;
    DISPLAY();
    SOUNDDOWN();
}

void GETFIRST() {
    WAIT();
    g_end_shift = 0;
    LIMIT = kNoEnd;
    LESS = false;
    DC = 0;
    from_start();
    for (;;) {
        if (INFILE.at_end()) {
            note_end();
            LIMIT = DC;
            FILECOUNT = DC;
            MORE = false;
            MENUBAR();
            return;
        }
        ++DC;
        read_next(DC);
        if (DC == 24 && FIRSTTIME) FIRSTDISPLAY();
        if (DC == kBufferLines) {
            MORE = true;
            FILECOUNT = kBufferLines;
            MENUBAR();
            return;
        }
    }
}

void FIRSTDISPLAY() {
    SOUNDUP();
    FIRSTTIME = false;
    set_window(1, 1, 80, 24);
    con::set_colours(MAINTEXT, MAINBACK);
    con::clear_screen();
    write_lines(1, kPageRows);
}

void DOSOMETHING() {
    con::clear_screen();
    if (DC > LIMIT) DC = LIMIT;
    g_end_shift = std::min(g_end_shift, end_shift_needed());
    if (DC >= 1) write_lines(page_top() + g_end_shift, DC);
}

void GETMORE() {
    if (!MORE) return;
    LESS = true;
    DC -= kMoveLines;
    FILECOUNT += kMoveLines;
    for (int i = 1; i <= kBufferLines - kMoveLines; ++i) {
        THING[i] = THING[i + kMoveLines];
        THINGBREAK[i] = THINGBREAK[i + kMoveLines];
    }
    for (int i = kBufferLines - kMoveLines + 1; i <= kBufferLines; ++i) {
        if (INFILE.at_end()) {
            note_end();
            MORE = false;
            LIMIT = i - 1;
            MENUBAR();
            DISCARDKEYS();
            return;
        }
        read_next(i);
    }
    MORE = true;
    DISCARDKEYS();
}

void GETLESS() {
    if (!LESS) return;
    MORE = true;
    FILECOUNT -= kBufferLines;
    if (FILECOUNT > kMoveLines) {
        REDUCE = kMoveLines;
        LESS = true;
    } else {
        REDUCE = static_cast<int>(FILECOUNT);
        LESS = false;
    }
    FILECOUNT -= REDUCE;
    go_to_line(FILECOUNT + 1);
    for (int i = 1; i <= kBufferLines; ++i) read_next(i);
    FILECOUNT += kBufferLines;
    DC += REDUCE;
    LIMIT = kNoEnd;
    DISCARDKEYS();
}

bool DISPLAYPASS() {
    U = upcase(con::read_key());
    PINK();
    if (U == 'P') {
        PRINTIT();
        U = kNoKey;
    }
    if (U == 'S') SEARCH();
    if (U == 'Q') return false;
    if (U == 'T') MUSICON = !MUSICON;
    // The word processor's cursor keys.
    if (U == 5) U = 72;
    if (U == 24) U = 80;
    if (U == 18) U = 73;
    if (U == 11) {   // Ctrl-K X leaves
        U = upcase(con::read_key());
        if (U == 24 || U == 'X') U = 27;
    }
    if (U == 17) {   // Ctrl-Q R top, Ctrl-Q C end, Ctrl-Q F search
        U = upcase(con::read_key());
        if (U == 18 || U == 'R') U = 71;
        if (U == 3 || U == 'C') U = 79;
        if (U == 6 || U == 'F') SEARCH();
    }
    if (U == 0) {
        U = con::read_key();
        switch (U) {
        case 59: HELP(); break;
        case 75: case 61: --MAINBACK; break;
        case 77: case 62: ++MAINBACK; break;
        case 63: --MAINTEXT; break;
        case 64: ++MAINTEXT; break;
        case 65: --WINBACK; MENUBAR(); break;
        case 66: ++WINBACK; MENUBAR(); break;
        case 67: --WINTEXT; MENUBAR(); break;
        case 68: ++WINTEXT; MENUBAR(); break;
        default: break;
        }
    }
    wrap(MAINTEXT);
    wrap(MAINBACK);
    con::set_colours(MAINTEXT, MAINBACK);

    // Typed characters and the second bytes of extended keys share these
    // codes: "H" is Up, "I" PgUp, "G" Home, "O" End, "J" help.  The tests
    // run in turn, since End's buffer moves may leave a newly typed key in U.
    if (U == 72 && g_end_shift > 0) --g_end_shift;
    else if (U == 72 && DC > 24) --DC;
    if (U == 80 && DC < LIMIT) ++DC;
    else if (U == 80) shift_at_end(false);
    if (U == 81 && !shift_at_end(true)) DC = DC + 23 < LIMIT ? DC + 23 : LIMIT;
    if (U == 73 && g_end_shift > 0) g_end_shift = 0;
    else if (U == 73) DC = DC > 47 ? DC - 23 : 24;
    if (U == 71) {
        GETFIRST();
        DC = 24;
    }
    if (U == 79) {
        WAIT();
        // Only the last move's lines are shown: the ones before are counted,
        // the first time; after that they are known.
        count_to_end();
        if (!end_from_known_length()) {
            while (DC < LIMIT) {
                ++DC;
                if (DC > 375) pass_more();
            }
        }
        reload_buffer();
        shift_at_end(true);
        MENUBAR();
    }
    if (U >= '1' && U <= '9') AUTOMATIC();
    if (U == 74) HELP();

    DOSOMETHING();
    if (DC > 375) {
        WAIT();
        GETMORE();
        MENUBAR();
    }
    if (DC < 25) {
        WAIT();
        GETLESS();
        MENUBAR();
    }
    return true;
}

void DISPLAY() {
    if (LIMIT < 24) {
        TWINKLE();
        DOSOMETHING();
    }
    if (LIMIT > 23) {
        DC = 24;
        TWINKLE();
        DOSOMETHING();
    }
    while (U != 27) {
        if (!DISPLAYPASS()) return;
    }
}

}  // namespace vermo
