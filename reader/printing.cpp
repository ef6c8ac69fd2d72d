#include "reader/printing.h"

#include <string>

#include "console/console.h"
#include "console/screen/cp437.h"
#include "console/screen/unicode_text.h"
#include "reader/config.h"
#include "reader/menumake.h"
#include "reader/music.h"
#include "reader/viewer.h"

namespace vermo {

namespace {

// `text` cut to `room` characters after its last word that fits whole; a
// first word longer than the room is cut where the room ends.
std::string_view shortened(std::string_view text, std::size_t room) {
    if (text.size() <= room) return text;
    const std::size_t blank = text.substr(0, room + 1).rfind(' ');
    std::string_view cut = text.substr(0, blank == std::string_view::npos || blank == 0 ? room : blank);
    while (!cut.empty() && cut.back() == ' ') cut.remove_suffix(1);
    return cut;
}

// A failed print job, told on the status line until a key is pressed.  The
// reason is shown whole: the hint gives way to one that would not fit
// beside it.  Only a reason too long for the row (a spooler's own message,
// which the host puts last) loses its end, and then the hint keeps its
// place.
void report_failure(std::string_view why) {
    constexpr std::string_view kLead = " Not printed: ", kHint = "  Press any key.";
    // 79 columns at most: writing the 80th would scroll the status line away.
    constexpr std::size_t kRoom = 79;
    std::string text(kLead);
    if (why.size() > kRoom - kLead.size() - kHint.size() && why.size() <= kRoom - kLead.size()) {
        text += why;
    } else {
        text += shortened(why, kRoom - kLead.size() - kHint.size());
        text += kHint;
    }
    status_line(WINTEXT, text);
    // Keys typed while the chapter was sent must not hide the report.
    DISCARDKEYS();
    if (con::read_key() == 0) con::read_key();
    MENUBAR();
}

// The chapter from its first line to its end, each line's first 70
// characters and CR LF, as one print job; a chapter of today's lines are
// wrapped at 70 instead, as the screen wraps them at 80.  The viewer's place
// in the file is kept, so its next move reads on as before.
void print_chapter() {
    constexpr std::size_t kPrintedWidth = 70, kScreenWidth = 80;
    const std::uint64_t resume = INFILE.tell();
    INFILE.set_row_width(kPrintedWidth);
    INFILE.rewind();
    bool taken = true;
    while (taken && !INFILE.at_end()) {
        read_into(TEMPSTR);
        if (!INFILE.row_text().empty()) {
            // A row beyond code page 437: its own characters, normalised,
            // tabs as the screen's blanks.
            std::string text;
            std::size_t column = 0;
            const std::string row = con::nfc(INFILE.row_text());
            for (std::size_t i = 0; i < row.size();) {
                const std::size_t from = i;
                const char32_t c = con::next_utf8(row, i);
                if (c == '\t') {
                    const std::size_t next = (column / 8 + 1) * 8;
                    text.append(next - column, ' ');
                    column = next;
                    continue;
                }
                text.append(row, from, i - from);
                column += static_cast<std::size_t>(con::char_width(c));
            }
            text += "\r\n";
            taken = con::printer_write_utf8(text);
            continue;
        }
        char line[72];
        const std::size_t n = TEMPSTR.size();
        TEMPSTR.view().copy(line, n);
        line[n] = 13;
        line[n + 1] = 10;
        taken = con::printer_write(std::string_view(line, n + 2));
    }
    const std::string failure = con::printer_end_job();
    INFILE.set_row_width(kScreenWidth);
    INFILE.seek(resume);
    if (!failure.empty()) report_failure(failure);
}

}  // namespace

void PRINTIT() {
    SOUNDUP();
    con::clear_screen();
    WHOLEBOX(10, 5, 60, 4);
    TEXTWINDOW(10, 5, 60, 4);
    CENTERTEXT(1, "You have selected the Print option (<P>.");
    CENTERTEXT(2, "Do you want a paper copy?");
    CENTERTEXT(3, "If printer is ready, on line and has enough paper,");
    CENTERTEXT(4, "press <Y>. Press <N> to abort.");
    U = upcase(con::read_key());
    if (U != 'Y') {
        con::set_colours(MAINTEXT, MAINBACK);
        set_window(1, 1, 80, 24);
        con::clear_screen();
        SOUNDDOWN();
        return;
    }
    set_window(1, 1, 80, 24);
    con::set_colours(MAINTEXT, MAINBACK);
    con::clear_screen();
    print_chapter();
}

}  // namespace vermo
