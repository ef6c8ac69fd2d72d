// A small program of console routines for the end-to-end runs of the real
// terminal: a box, text in colours, a blinking word, then every key it reads
// as its codes until Esc.  P prints a line as a job of its own and shows how
// it went; Q ends with exit code 3 and a message meant to outlive the screen.
// Row 13 counts the keys.  Rows 17-25 hold a numbered list that D moves a
// line on and U a line back, down to the screen's last row.
#include <string>

#include "console/console.h"
#include "console/linux/run_real.h"
#include "console/platform/platform.h"

namespace {

// Each item looks the same on any row (its colour and indent are its own),
// so that a move of the list is a move of whole rows.  Column 80 of row 25
// stays unwritten: writing it would scroll the screen.
void show_list(int first) {
    for (int row = 17; row <= 25; ++row) {
        const int item = first + row - 17;
        con::set_colours(item % 2 ? 11 : 14, 1);
        con::move_cursor(row, 1);
        std::string text = std::string(static_cast<std::size_t>((item % 5 + 5) % 5), ' ') + "item " +
                           std::to_string(item) + " of the list";
        text.resize(79, ' ');
        con::write_text(text, false);
    }
}

void keyshow_main() {
    con::set_colours(15, 1, 4);
    con::clear_screen();
    con::set_colours(14, 1);
    con::move_cursor(2, 10);
    con::write_text(con::cp437("╔════════════╗"));
    con::move_cursor(3, 10);
    con::write_text(con::cp437("║  KEY SHOW  ║"));
    con::move_cursor(4, 10);
    con::write_text(con::cp437("╚════════════╝"));
    // Every foreground on black, as "Fnn".
    con::move_cursor(6, 1);
    for (int fg = 0; fg < 16; ++fg) {
        con::set_colours(fg, 0);
        con::write_text("F" + std::to_string(fg / 10) + std::to_string(fg % 10), false);
    }
    con::set_colours(0, 7);
    con::move_cursor(7, 1);
    con::write_text("BLACK ON WHITE");
    con::set_colours(16 + 12, 1);
    con::move_cursor(8, 1);
    con::write_text("BLINKING");
    // Glyphs of control codes and of the upper half.
    con::set_colours(15, 1);
    con::move_cursor(9, 1);
    con::write_text(std::string("\x01\x02\x03\x1b\x7f", 5) + con::cp437(" çé½▓"));
    const bool printer = con::printer_open();
    con::move_cursor(14, 1);
    con::write_text(printer ? "Printer: ready" : "Printer: none", false);
    int list = 1;
    show_list(list);
    con::set_colours(15, 1);
    con::move_cursor(11, 1);
    con::write_text("Keys:", false);
    std::string seen;
    int count = 0;
    for (;;) {
        std::uint8_t b = con::read_key();
        if (b == 27) break;
        std::string code = b == 0 ? "0;" + std::to_string(con::read_key()) : std::to_string(b);
        // The codes shown stay within row 11.
        if (seen.size() + code.size() >= 73) seen.clear();
        seen += code + " ";
        con::move_cursor(11, 7);
        con::write_text(seen + std::string(73 - seen.size(), ' '), false);
        con::move_cursor(13, 1);
        con::write_text("Count: " + std::to_string(++count), false);
        con::move_cursor(12, 1);
        con::write_text("Last: " + code + "    ", false);
        if (b == 'Q') {
            con::clear_screen();
            con::move_cursor(3, 1);
            con::write_text("Goodbye \x1b[2J from keyshow");
            con::end_program(3);
        }
        if (b == 'D' || b == 'U') {
            list += b == 'D' ? 1 : -1;
            show_list(list);
            con::set_colours(15, 1);
        }
        if (b == 'P') {
            con::printer_write("PRINTED LINE\r\n");
            const std::string why = con::printer_end_job();
            con::move_cursor(15, 1);
            con::write_text(why.empty() ? "Print: ok" : "Print: failed: " + why, false);
        }
    }
    con::end_program(0);
}

}  // namespace

// Ctrl-C is shown as a key, as the reader takes it.
int main() { return con::run_real(keyshow_main, ".", con::CtrlC::IsKey); }
