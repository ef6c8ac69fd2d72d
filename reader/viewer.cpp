#include "reader/viewer.h"

#include <algorithm>
#include <vector>

#include "console/console.h"
#include "console/screen/unicode_text.h"
#include "reader/config.h"
#include "reader/line_index.h"
#include "reader/menumake.h"
#include "reader/music.h"
#include "reader/printing.h"
#include "reader/search.h"

namespace vermo {

namespace {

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

namespace scan = con::scan;
constexpr std::uint8_t kCtrl(char letter) { return static_cast<std::uint8_t>(letter - 'A' + 1); }
// The second byte of the keypad's minus, and the typed "J": help.
constexpr std::uint8_t kHelpCode = 74;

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

// A row's text as Unicode cells, at most the row's 80 columns: a
// character the code page has is written as its byte, any other as a cell
// of its own; tabs as blanks up to the next multiple of 8.  The columns
// written.
int write_cells(const std::string& text) {
    static std::vector<con::TextCell> cells;
    const bool right_to_left = con::row_cells(text, cells);
    std::string run;   // code page 437 bytes not yet written
    int column = 0;
    if (right_to_left) {
        // A right-to-left paragraph stands against the right margin.
        int columns = 0;
        for (const con::TextCell& c : cells) columns += c.fallback == '\t' && c.own_glyph ? 1 : c.width;
        if (columns < static_cast<int>(kRowWidth)) {
            column = static_cast<int>(kRowWidth) - columns;
            run.assign(static_cast<std::size_t>(column), ' ');
        }
    }
    for (const con::TextCell& c : cells) {
        if (c.fallback == '\t' && c.own_glyph) {
            const int next = std::min<int>((column / 8 + 1) * 8, kRowWidth);
            run.append(static_cast<std::size_t>(next - column), ' ');
            column = next;
            continue;
        }
        if (column + c.width > static_cast<int>(kRowWidth)) break;
        if (c.own_glyph) {
            run += static_cast<char>(c.fallback);
        } else {
            con::write_text(run, false);
            run.clear();
            con::write_char(c.text, c.fallback, c.width == 2);
        }
        column += c.width;
    }
    con::write_text(run, false);
    return column;
}

void write_line(int i, bool line_end) {
    const Bounded<80>& line = THING[i];
    if (!THINGTEXT[i].empty()) {
        // The row's cells; a row that fills its 80 columns ends with the
        // cursor's wrap, as a full row of bytes does.
        const int row = con::cursor_row();
        const bool bottom = row == kPageRows && !line_end;
        if (bottom) {
            set_window(1, 1, 80, kPageRows + 1);
            con::move_cursor(kPageRows, 1);
        }
        const int columns = write_cells(THINGTEXT[i]);
        if (bottom) set_window(1, 1, 80, kPageRows);
        else if (line_end && columns < static_cast<int>(kRowWidth)) con::write_text("", true);
        return;
    }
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
            write_line(i, false);
            return i;
        }
        write_line(i, true);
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
        THINGTEXT[i].swap(THINGTEXT[i + kMoveLines]);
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
    if (U == kCtrl('E')) U = scan::Up;
    if (U == kCtrl('X')) U = scan::Down;
    if (U == kCtrl('R')) U = scan::PgUp;
    if (U == kCtrl('K')) {   // Ctrl-K X leaves
        U = upcase(con::read_key());
        if (U == kCtrl('X') || U == 'X') U = con::kEsc;
    }
    if (U == kCtrl('Q')) {   // Ctrl-Q R top, Ctrl-Q C end, Ctrl-Q F search
        U = upcase(con::read_key());
        if (U == kCtrl('R') || U == 'R') U = scan::Home;
        if (U == kCtrl('C') || U == 'C') U = scan::End;
        if (U == kCtrl('F') || U == 'F') SEARCH();
    }
    if (U == 0) {
        U = con::read_key();
        switch (U) {
        case scan::F1: HELP(); break;
        case scan::Left: case scan::F3: --MAINBACK; break;
        case scan::Right: case scan::F4: ++MAINBACK; break;
        case scan::F5: --MAINTEXT; break;
        case scan::F6: ++MAINTEXT; break;
        case scan::F7: --WINBACK; MENUBAR(); break;
        case scan::F8: ++WINBACK; MENUBAR(); break;
        case scan::F9: --WINTEXT; MENUBAR(); break;
        case scan::F10: ++WINTEXT; MENUBAR(); break;
        default: break;
        }
    }
    wrap(MAINTEXT);
    wrap(MAINBACK);
    con::set_colours(MAINTEXT, MAINBACK);

    // Typed characters and the second bytes of extended keys share these
    // codes: "H" is Up, "I" PgUp, "G" Home, "O" End, "J" help.  The tests
    // run in turn, since End's buffer moves may leave a newly typed key in U.
    if (U == scan::Up && g_end_shift > 0) --g_end_shift;
    else if (U == scan::Up && DC > 24) --DC;
    if (U == scan::Down && DC < LIMIT) ++DC;
    else if (U == scan::Down) shift_at_end(false);
    if (U == scan::PgDn && !shift_at_end(true)) DC = DC + 23 < LIMIT ? DC + 23 : LIMIT;
    if (U == scan::PgUp && g_end_shift > 0) g_end_shift = 0;
    else if (U == scan::PgUp) DC = DC > 47 ? DC - 23 : 24;
    if (U == scan::Home) {
        GETFIRST();
        DC = 24;
    }
    if (U == scan::End) {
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
    if (U == kHelpCode) HELP();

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
