#pragma once
// The console routines: the programs' only way to the screen, the keyboard
// and the clock.  Texts are code page 437 byte strings; cp437() turns a UTF-8
// literal ("╔═╗") into those bytes so that source stays readable.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "console/keys/keycode.h"

namespace con {

// ---- text ----------------------------------------------------------------
std::string cp437(std::string_view utf8);   // characters with no CP437 code become '?'

// ---- screen --------------------------------------------------------------
// Foreground 0-31 (16-31 blink), background 0-15 (shown mod 8), border 0-15;
// a negative border leaves the border as it is.
void set_colours(int fg, int bg, int border = -1);
void move_cursor(int row, int col);          // window-relative; outside: ignored
void write_text(std::string_view text, bool newline = true);
void write_number(long n, bool newline = false);   // sign place, digits, one blank
void clear_screen();
void set_scroll_region(int top, int bottom);
void set_window(int left, int top, int right, int bottom);
int cursor_row();                            // within the window or on the screen
int cursor_col();
// Shows the cursor while the user types a reply (read_line does so itself);
// it is hidden everywhere else.
void show_cursor(bool shown);

// One cell's character beyond code page 437 (console/screen/text_screen.h):
// `utf8` the character with its marks, `fallback` its PC byte, `wide` two
// cells.
void write_char(std::string_view utf8, std::uint8_t fallback, bool wide);
// Whether this host draws such characters (Platform::draws_unicode).
bool host_draws_unicode();

// ---- keyboard ------------------------------------------------------------
KeyCode poll_key();                          // at once: a key or empty
bool key_pressed();                          // a byte waits; reads nothing
std::uint8_t read_key();                     // waits; one byte (extended: 0, then scan)
void wait_key_or_timeout(double seconds);    // a new press or the time; takes no key
// Reads every waiting key and gives the last one (empty when none waited):
// how a program throws typed-ahead keys away.  Never waits.
KeyCode discard_keys();
std::string read_line(std::string_view prompt, bool question_mark, bool keep_line = false);
// A reply read as read_line reads it, without the prompt, but in UTF-8:
// a character typed beyond code page 437 comes whole (KeyCode::text), the
// others as the glyphs their bytes show.  Up to `max` characters; Backspace
// takes back one, Esc all; extended keys are no part of it.
std::string read_text_line(std::size_t max);
// Backspace in a reply a program reads itself: the cell before the cursor
// blanked and the cursor on it, back over a wrap within the window.
void erase_back();

// ---- time ----------------------------------------------------------------
void delay_ms(long ms);

// ---- printer -------------------------------------------------------------
// Bytes go to the current print job, which the first write after the end of
// the last one begins; ending it hands the whole job to the printer.
bool printer_open();                          // at start-up; false: no printer here
bool printer_write(std::string_view bytes);   // false once the job has failed
bool printer_write_utf8(std::string_view utf8);   // text in UTF-8 (Platform::printer_write_utf8)
// "" when the printer took the job, else what failed: one line of CP437 text.
std::string printer_end_job();

// ---- files ---------------------------------------------------------------
// The folder of the sample book installed with the program, as the host
// names it (UTF-8), for a hint where a book is missing; "" when there is
// none (a program run from its build, or a host that holds it otherwise).
std::string sample_book_folder();

// ---- ending --------------------------------------------------------------
// A line for the terminal once the program has ended and its screen has
// gone (on standard error), so that the reason for an end in failure stays
// readable.
void set_parting_line(std::string_view text);

// The folder where the programs' files are looked up (con::InFile::open).
std::string files_folder();
// The book a program was handed besides its folder: a file of
// files_folder() by its name, or the text its standard input held.  Both
// empty when it was the folder itself.  The host sets them before the run.
void set_book(std::string file, std::shared_ptr<const std::string> text);
const std::string& book_file();
std::shared_ptr<const std::string> book_text();
// Silences the speaker, drops the sound queue, restores the terminal (or,
// headless, records the result) and ends the program with this code.
[[noreturn]] void end_program(int code);
// The unhandled error 5: message, "Hit any key to return to system", a key,
// then end_program.
[[noreturn]] void illegal_function_call();

}  // namespace con
