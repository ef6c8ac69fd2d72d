// The console routines over the one screen, key buffer and platform.
#include "console/console.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "console/platform/console_state.h"
#include "console/platform/platform.h"
#include "console/files/host_files.h"
#include "console/screen/cp437.h"
#include "console/screen/unicode_text.h"
#include "console/sound.h"
#include "console/sound/engine.h"
#include "console/sound/host.h"

namespace con {
namespace {

TextScreen g_screen;
KeyBuffer g_keys;
std::string g_parting_line;

// An empty poll gives the host a moment instead of spinning; on the virtual
// clock it is the step by which a polling loop moves time on.
constexpr Time kPollPause = kUnitsPerMs;
// A wait for a key with no time limit: the platform wakes the program when
// a key comes.
constexpr Time kNoLimit = std::numeric_limits<Time>::max();

void pause(Time length, bool wake_on_key) {
    Platform& p = platform();
    p.pass_time(p.now() + length, wake_on_key);
}

// The screen shows typed characters beyond code page 437 as themselves.
bool g_screen_shows_text() { return text_cells_shown(); }

bool buffer_empty_after_turn() {
    if (!g_keys.empty()) return false;
    platform().user_turn();
    return g_keys.empty();
}

}  // namespace

TextScreen& screen() { return g_screen; }
KeyBuffer& keys() { return g_keys; }

const std::string& parting_line() { return g_parting_line; }

void reset_console_state() {
    g_screen = TextScreen();
    g_keys.clear();
    g_parting_line.clear();
}

std::string cp437(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        int code = unicode_to_cp437(next_utf8(utf8, i));
        out += static_cast<char>(code < 0 ? '?' : code);
    }
    return out;
}

void set_colours(int fg, int bg, int border) { g_screen.set_colours(fg, bg, border); }
void move_cursor(int row, int col) { g_screen.move_cursor(row, col); }
void write_text(std::string_view text, bool newline) { g_screen.write_text(text, newline); }
void write_number(long n, bool newline) { g_screen.write_number(n, newline); }
void clear_screen() { g_screen.clear_screen(); }
void set_scroll_region(int top, int bottom) { g_screen.set_scroll_region(top, bottom); }
void set_window(int left, int top, int right, int bottom) {
    g_screen.set_window(left, top, right, bottom);
}
int cursor_row() { return g_screen.cursor_row(); }
int cursor_col() { return g_screen.cursor_col(); }
void show_cursor(bool shown) { g_screen.show_cursor(shown); }

KeyCode poll_key() {
    if (buffer_empty_after_turn()) {
        pause(kPollPause, true);
        return {};
    }
    return g_keys.take_key();
}

bool key_pressed() {
    if (buffer_empty_after_turn()) {
        platform().empty_key_check();
        return false;
    }
    return true;
}

std::uint8_t read_key() {
    while (buffer_empty_after_turn()) platform().pass_time(kNoLimit, true);
    return g_keys.take_byte();
}

KeyCode discard_keys() {
    platform().take_arrived_keys();
    KeyCode last;
    while (!g_keys.empty()) last = g_keys.take_key();
    return last;
}

void wait_key_or_timeout(double seconds) {
    Platform& p = platform();
    const std::uint64_t before = g_keys.presses();
    const Time deadline = seconds > 0
        ? p.now() + static_cast<Time>(std::llround(seconds * 1000.0)) * kUnitsPerMs
        : kNoLimit;
    // A press during the call ends it; keys already waiting do not.
    for (;;) {
        p.user_turn();
        if (g_keys.presses() != before) return;
        if (p.now() >= deadline) return;
        p.pass_time(deadline, true);
    }
}

std::string read_line(std::string_view prompt, bool question_mark, bool keep_line) {
    // The cursor shows where the reply goes, for as long as it is typed.
    g_screen.show_cursor(true);
    for (;;) {
        write_text(prompt, false);
        if (question_mark) write_text("? ", false);
        std::string line;
        for (;;) {
            std::uint8_t b = read_key();
            if (b == 0) {          // an extended key: no part of a reply
                read_key();
                continue;
            }
            if (b == kEnter) break;
            if (b == kBackspace) {
                if (!line.empty()) {
                    line.pop_back();
                    g_screen.erase_back();
                }
            } else if (b >= 32 && line.size() < 255) {
                line += static_cast<char>(b);
                write_text(std::string_view(line).substr(line.size() - 1), false);
            }
        }
        std::size_t first = line.find_first_not_of(' ');
        std::size_t last = line.find_last_not_of(' ');
        std::string reply = first == std::string::npos ? "" : line.substr(first, last - first + 1);
        if (reply.find(',') != std::string::npos) {
            write_text("", true);
            write_text("Redo from start", true);
            continue;
        }
        if (!keep_line) write_text("", true);
        g_screen.show_cursor(false);
        return reply;
    }
}

void write_char(std::string_view utf8, std::uint8_t fallback, bool wide) { g_screen.write_char(utf8, fallback, wide); }
bool host_draws_unicode() { return platform().draws_unicode(); }

std::string read_text_line(std::size_t max) {
    g_screen.show_cursor(true);
    std::string line;
    std::vector<std::size_t> sizes;   // bytes of each character
    std::vector<int> cells;           // cells each takes on the screen
    for (;;) {
        const KeyCode key = [] {
            while (buffer_empty_after_turn()) platform().pass_time(kNoLimit, true);
            return g_keys.take_key();
        }();
        if (key.extended()) continue;
        const std::uint8_t b = key.code;
        if (key.text == 0 && b == kEnter) break;
        if (key.text == 0 && (b == kBackspace || b == kEsc)) {
            const std::size_t keep = b == kEsc || sizes.empty() ? 0 : sizes.size() - 1;
            while (sizes.size() > keep) {
                line.resize(line.size() - sizes.back());
                for (int k = 0; k < cells.back(); ++k) g_screen.erase_back();
                sizes.pop_back();
                cells.pop_back();
            }
            continue;
        }
        if ((key.text == 0 && b < 32) || sizes.size() >= max) continue;
        const std::size_t before = line.size();
        if (key.text != 0 && g_screen_shows_text()) {
            append_utf8(line, key.text);
            const bool wide = char_width(key.text) == 2;
            g_screen.write_char(std::string_view(line).substr(before), b, wide);
            cells.push_back(wide ? 2 : 1);
        } else {
            append_utf8(line, key.text != 0 ? key.text : cp437_to_unicode(b));
            g_screen.write_text(std::string_view(reinterpret_cast<const char*>(&b), 1), false);
            cells.push_back(1);
        }
        sizes.push_back(line.size() - before);
    }
    g_screen.show_cursor(false);
    return line;
}

void erase_back() { g_screen.erase_back(); }

void delay_ms(long ms) {
    if (ms > 0) pause(static_cast<Time>(ms) * kUnitsPerMs, false);
}

bool printer_open() { return platform().printer_open(); }

namespace {
bool g_job_refused = false;   // a write of the current job failed
}

bool printer_write_utf8(std::string_view utf8) {
    if (!platform().printer_write_utf8(utf8)) g_job_refused = true;
    return !g_job_refused;
}

bool printer_write(std::string_view bytes) {
    if (!platform().printer_write(bytes)) g_job_refused = true;
    return !g_job_refused;
}

std::string printer_end_job() {
    std::string why = platform().printer_end_job();
    if (why.empty() && g_job_refused) why = "the printer did not take the job";
    g_job_refused = false;
    // One line for the screen: control bytes become blanks.
    std::string line = cp437(why);
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 32) c = ' ';
    return line;
}

void set_parting_line(std::string_view text) { g_parting_line = text; }

std::string files_folder() { return platform().directory(); }

namespace {
std::string g_book_file;
std::shared_ptr<const std::string> g_book_text;
}  // namespace

void set_book(std::string file, std::shared_ptr<const std::string> text) {
    g_book_file = std::move(file);
    g_book_text = std::move(text);
}
const std::string& book_file() { return g_book_file; }
std::shared_ptr<const std::string> book_text() { return g_book_text; }
std::string sample_book_folder() {
#if defined(_WIN32) || defined(__EMSCRIPTEN__)
    return {};   // the zip holds it beside the program; the page has it built in
#else
    return host_files::installed_sample_book();
#endif
}

void end_program(int code) {
    sound_host::silence();
    platform().finish(code);
    std::abort();   // finish() does not return
}


void illegal_function_call() {
    sound_host::silence();
    write_text("Illegal function call", true);
    write_text("Hit any key to return to system", true);
    if (read_key() == 0) read_key();
    end_program(5);
}

// The music routines report the sound queue's illegal calls here, so that
// the sound layer never reaches up to the screen.
void play_music(std::string_view music) {
    if (!sound::queue_music(music)) illegal_function_call();
}

void play_tone(int frequency_hz, float duration_ticks) {
    if (!sound::queue_tone(frequency_hz, duration_ticks)) illegal_function_call();
}

}  // namespace con
