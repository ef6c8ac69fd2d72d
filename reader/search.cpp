#include "reader/search.h"

#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/screen/cp437.h"
#include "console/screen/unicode_text.h"
#include "console/screen/utf8_text.h"
#include "reader/line_index.h"
#include "reader/menumake.h"
#include "reader/music.h"
#include "reader/viewer.h"

namespace vermo {

Bounded<70> SEARCHSTR;
bool FOUND = false;
int HOLD = 0;
int D = 0;
std::uint8_t CAPITALELEMENT = 0;
int START = 0;
int STOP = 0;

namespace {

constexpr std::size_t kMaxTyped = 126;   // characters the question takes

// Where the page shows Unicode cells, the search reads a UTF-8 chapter in
// Unicode's terms: the typed text and each line are compared case folded
// (Unicode's full folding, every script's letters), and where the typed
// text has no marks, with the line's marks left out, as a browser's find
// does ("c" finds "č"; "č" finds only "č").
bool g_unicode_search = false;
std::string g_folded;    // the typed text, folded
bool g_strip = false;    // the typed text has no marks: the lines' go too
bool g_ascii = false;    // the folded text is ASCII
con::SearchStart g_start;

bool unicode_chapter() { return INFILE.in_cells() && INFILE.in_rows(); }

// A buffer line's text in UTF-8, a tab as a blank.
void append_row_text(std::string& out, int i) {
    const std::size_t from = out.size();
    if (THINGTEXT[i].empty()) con::append_text_as_utf8(out, THING[i].view());
    else out += THINGTEXT[i];
    for (std::size_t k = from; k < out.size(); ++k)
        if (out[k] == '\t') out[k] = ' ';
}

// The columns of line DC where the typed text begins, in Unicode's terms:
// the line is read on past its row's end as SUBSEARCH reads it, as far as
// a match that begins in the row can reach.
void unicode_matches(std::vector<int>& at) {
    at.clear();
    std::string text;
    append_row_text(text, DC);
    const std::string first = con::search_fold(text, g_strip);
    std::string folded = first;
    const int last = LIMIT < kBufferLines ? LIMIT : kBufferLines;
    for (int row = DC; THINGBREAK[row].goes_on && row < last && folded.size() < first.size() + g_folded.size();
         ++row) {
        std::string next(THINGBREAK[row].blanks, ' ');
        append_row_text(next, row + 1);
        folded += con::search_fold(next, g_strip);
    }
    for (std::size_t k = folded.find(g_folded); k != std::string::npos && k < first.size();
         k = folded.find(g_folded, k + 1))
        at.push_back(static_cast<int>(k) + 1);
}

// The question's reply, echoed at the cursor: printable characters, Backspace
// takes back one, Esc all, Enter ends; extended keys are no part of it.
std::string read_search_text() {
    std::string typed;
    con::show_cursor(true);   // where the text goes, while it is typed
    for (;;) {
        const std::uint8_t b = con::read_key();
        if (b == 13) {
            con::show_cursor(false);
            return typed;
        }
        if (b == 0) {
            con::read_key();
        } else if (b == 8 || b == 27) {
            // Backspace takes back the last character, Esc all of them.
            const std::size_t keep = b == 27 || typed.empty() ? 0 : typed.size() - 1;
            while (typed.size() > keep) {
                typed.pop_back();
                con::erase_back();
            }
        } else if (b >= 32 && typed.size() < kMaxTyped) {
            typed += static_cast<char>(b);
            con::write_text(std::string_view(&typed.back(), 1), false);
        }
    }
}

// The next column from `from` on (1-based) whose character, up-cased, is
// SEARCHSTR's first; 0 when there is none.  Only a-z are up-cased, so the
// line holds that character as it is or, for a letter, in lower case.
int next_first_character(const Bounded<80>& line, int from) {
    const std::size_t size = line.size();
    if (from < 1 || static_cast<std::size_t>(from) > size) return 0;
    const char* text = line.view().data();
    const char* begin = text + from - 1;
    const std::size_t rest = size - static_cast<std::size_t>(from - 1);
    const char first = SEARCHSTR[0];
    const void* hit = std::memchr(begin, first, rest);
    if (first >= 'A' && first <= 'Z') {
        const void* lower = std::memchr(begin, first + 32, rest);
        if (lower != nullptr && (hit == nullptr || lower < hit)) hit = lower;
    }
    if (hit == nullptr) return 0;
    CAPITALELEMENT = static_cast<std::uint8_t>(first);
    return static_cast<int>(static_cast<const char*>(hit) - text) + 1;
}

void write_prompt_part(std::string_view text, bool blinking) {
    con::set_colours(blinking ? WINTEXT + 16 : WINTEXT, WINBACK);
    con::write_text(text, false);
}

// Shows the match at column HOLD of line DC in its context; true when the
// user goes on with the scan.
bool show_match() {
    TWINKLE();
    START = DC - 10 < 1 ? 1 : DC - 10;
    WHOLEWINDOW();
    con::clear_screen();
    for (int i = START; i <= DC - 1; ++i) write_line(i, true);
    con::set_colours(MAINBACK, MAINTEXT);
    write_line(DC, true);
    con::set_colours(MAINTEXT, MAINBACK);

    // Below the match, down to row 24; the bottom line written is never
    // past the chapter's last.
    STOP = 24 - con::cursor_row();
    if (DC + STOP >= LIMIT) STOP = LIMIT - DC - 1;
    const int last_shown = STOP >= 0 ? write_lines(DC + 1, DC + STOP + 1) : DC;

    set_window(1, 25, 80, 25);
    con::set_colours(WINTEXT, WINBACK);
    con::clear_screen();
    con::move_cursor(1, 9);
    write_prompt_part("Press [", false);
    write_prompt_part("Enter", true);
    write_prompt_part("] to continue search. Press ", false);
    write_prompt_part("any other key", true);
    write_prompt_part(" to cancel.", false);
    con::set_colours(MAINTEXT, MAINBACK);
    set_window(1, 1, 80, 24);

    DISCARDKEYS();
    U = kNoKey;
    U = con::read_key();
    if (U == 13) return true;
    // An extended key stops here with its first byte; SEARCH discards the
    // second.
    DC = last_shown;
    MENUBAR();
    return false;
}

void nothing_found() {
    con::clear_screen();
    set_window(1, 25, 80, 25);
    con::set_colours(WINTEXT, WINBACK);
    con::clear_screen();
    con::write_text("     Nothing found.                               Press any key to continue.", false);
    SOUNDDOWN();
    set_window(1, 1, 80, 24);
    con::set_colours(MAINTEXT, MAINBACK);
    U = con::read_key();
    SOUNDDOWN();
    SOUNDUP();
    MENUBAR();
}

// Whether a match can begin in a line of the chapter's file (its bytes, an
// LF's CR left on): true for every line whose rows hold one that begins in
// them, and for some others.  A line of printable ASCII folds to its lower
// case; another line is folded whole, where a match can begin in it; one
// with a tab may hold one wherever one can begin.
bool line_may_hold(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const char* p = line.data();
    const std::size_t n = line.size();
    std::size_t k = 0;
    for (std::uint64_t word; k + 8 <= n; k += 8) {
        std::memcpy(&word, p + k, 8);
        if (word & 0x8080808080808080ull) break;
    }
    bool plain = true;
    bool tabs = false;
    for (std::size_t j = 0; j < n; ++j) {
        const auto b = static_cast<unsigned char>(p[j]);
        if (j >= k && b >= 0x80) {
            plain = false;
            break;
        }
        if (b == '\t') tabs = true;
        else if (b < 0x20 || b == 0x7f) plain = false;
    }
    if (plain && !g_ascii) return false;
    // A tab is as many blanks in a row as reach the next tab stop.
    if (tabs) return g_start.may_begin_in(line);
    if (plain) {
        const char first = g_folded[0];
        const char upper = first >= 'a' && first <= 'z' ? static_cast<char>(first - 32) : first;
        for (std::size_t j = 0; j + g_folded.size() <= n; ++j) {
            if (p[j] != first && p[j] != upper) continue;
            std::size_t m = 1;
            for (; m < g_folded.size(); ++m) {
                char c = p[j + m];
                if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
                if (c != g_folded[m]) break;
            }
            if (m == g_folded.size()) return true;
        }
        return false;
    }
    if (!g_start.may_begin_in(line)) return false;
    return con::search_fold(line, g_strip).find(g_folded) != std::string::npos;
}

// Whether the chapter from the read position on holds no match: a
// UTF-8 chapter shown in every script is read in parts on the machine's
// cores, line by line; false where that cannot tell.
bool rest_holds_none() {
    if (!g_unicode_search || SEARCHSTR.empty() || g_folded.empty() || INFILE.encoding() != con::TextEncoding::utf8 ||
        !g_start.begins_with_letter() || g_folded.find("\xEF\xBF\xBD") != std::string::npos)
        return false;
    return !INFILE.any_line(line_may_hold);
}

}  // namespace

void SEARCH() {
    GETFIRST();
    DC = 1;
    FOUND = false;
    con::clear_screen();
    WHOLEBOX(10, 5, 60, 2);
    TEXTWINDOW(10, 5, 60, 2);
    CENTERTEXT(1, "What are you looking for? ");
    con::move_cursor(2, 1);
    g_unicode_search = con::text_cells_shown();
    if (g_unicode_search) {
        // The reply whole, in any script; the PC's search text from it for
        // a code page 437 chapter.
        const std::string typed = con::read_text_line(kMaxTyped);
        g_strip = !con::has_marks(typed);
        g_folded = con::search_fold(typed, g_strip);
        g_start.set(typed, g_strip);
        g_ascii = true;
        for (char ch : g_folded)
            if (static_cast<unsigned char>(ch) >= 0x80) g_ascii = false;
        std::string pc;
        for (std::size_t i = 0; i < typed.size();) pc += static_cast<char>(con::cp437_for_text(con::next_utf8(typed, i)));
        SEARCHSTR = pc;
        g_unicode_search = unicode_chapter();
    } else {
        SEARCHSTR = read_search_text();
    }
    Bounded<70> up;
    for (std::size_t i = 0; i < SEARCHSTR.size(); ++i) up.append(static_cast<char>(upcase(static_cast<std::uint8_t>(SEARCHSTR[i]))));
    SEARCHSTR = up;
    WHOLEWINDOW();
    con::clear_screen();
    WAIT();
    CHECKFORMATCH();
    DISCARDKEYS();
    U = kNoKey;
}

void CHECKFORMATCH() {
    DC = 1;
    std::vector<int> at;
    // When the file after the buffer holds no match, its rows are passed
    // over once the buffer's own are searched: to the same place as row by
    // row, at End's speed.
    int fresh = MORE ? kBufferLines + 1 : LIMIT + 1;   // the first row read after the test
    const bool none_after = MORE && rest_holds_none();
    while (DC <= LIMIT) {
        if (none_after && DC >= fresh) {
            count_to_end();
            if (end_from_known_length()) {
                DC = LIMIT + 1;
            } else {
                while (DC <= LIMIT) {
                    ++DC;
                    if (DC > 375) pass_more();
                }
            }
            reload_buffer();
            break;
        }
        // An ASCII text in a line of ASCII, its next row too, is compared
        // the PC's way, which folds it alike.
        const bool unicode = g_unicode_search && !SEARCHSTR.empty() &&
                             (!g_ascii || !THINGTEXT[DC].empty() ||
                              (THINGBREAK[DC].goes_on && DC < kBufferLines && !THINGTEXT[DC + 1].empty()));
        if (unicode) {
            if (g_start.may_begin_in(THINGTEXT[DC].empty() ? THING[DC].view() : std::string_view(THINGTEXT[DC])))
                unicode_matches(at);
            else
                at.clear();
            for (int column : at) {
                HOLD = column;
                FOUND = true;
                if (!show_match()) return;
            }
        } else if (!SEARCHSTR.empty()) {
            for (HOLD = next_first_character(THING[DC], 1); HOLD != 0;
                 HOLD = next_first_character(THING[DC], HOLD + 1)) {
                SUBSEARCH();
                if (FOUND && !show_match()) return;
            }
        }
        ++DC;
        if (DC > 375 && MORE) {
            GETMORE();
            fresh -= kMoveLines;
        }
    }
    nothing_found();
}

// A wrapped line is searched whole: past the end of row DC the text goes
// on with the blanks at its break and the next row, as long as the line
// does and the buffer holds it.
void SUBSEARCH() {
    FOUND = true;
    D = 1;
    int row = DC;
    int c = HOLD;   // column in `row`; past its text, the break's blanks
    const int last = LIMIT < kBufferLines ? LIMIT : kBufferLines;
    while (static_cast<int>(SEARCHSTR.size()) > D) {
        ++D;
        ++c;
        const int size = static_cast<int>(THING[row].size());
        if (c > size + THINGBREAK[row].blanks && THINGBREAK[row].goes_on && row < last) {
            c -= size + THINGBREAK[row].blanks;
            ++row;
        }
        const int here = static_cast<int>(THING[row].size());
        if (c > here + (THINGBREAK[row].goes_on ? THINGBREAK[row].blanks : 0) ||
            (c > here && !THINGBREAK[row].goes_on)) {
            FOUND = false;
            return;
        }
        CAPITALELEMENT = c > here ? ' ' : upcase(static_cast<std::uint8_t>(THING[row][static_cast<std::size_t>(c - 1)]));
        if (CAPITALELEMENT != static_cast<std::uint8_t>(SEARCHSTR[static_cast<std::size_t>(D - 1)])) {
            FOUND = false;
            return;
        }
    }
}

}  // namespace vermo
