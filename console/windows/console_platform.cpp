// The Windows console platform: its start and end, the clock, the drawing
// on the programs' own screen buffer, the keys and the waits.
#include "console/windows/console_platform.h"

#include <timeapi.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "console/console.h"
#include "console/platform/console_state.h"
#include "console/platform/small_message.h"
#include "console/screen/cp437.h"
#include "console/screen/used_area.h"
#include "console/sound/host.h"
#include "console/windows/console_cells.h"
#include "console/windows/console_keys.h"
#include "console/windows/console_text.h"

namespace con::windows {
namespace {

// The platform that has the console, for an exit that bypasses finish()
// and for the control handler's thread.
std::atomic<ConsolePlatform*> g_active{nullptr};
// A control event's exit code, set by the handler's thread; the event
// wakes a wait so that the program's own thread ends it.
std::atomic<int> g_control_code{0};
HANDLE g_wake = nullptr;
std::atomic<bool> g_left{false};
// Ctrl-C is one of the program's keys (vermo): it comes as a key event.
std::atomic<bool> g_ctrl_c_is_key{false};

// A batch of input events with this many typed characters is a paste: a
// person's typing comes an event or two at a time.
constexpr int kPasteChars = 3;

BOOL WINAPI on_control(DWORD type) {
    ConsolePlatform* p = g_active.load();
    if (p == nullptr) return FALSE;
    // With processed input off Windows gives Ctrl-C as a key event; wine
    // gives the control event instead.  Where Ctrl-C is a key, the event
    // becomes the key event, which takes the keys' road (and still ends
    // the program while the window is too small).
    if (type == CTRL_C_EVENT && g_ctrl_c_is_key.load()) {
        p->type_ctrl_c();
        return TRUE;
    }
    const int code = type == CTRL_C_EVENT || type == CTRL_BREAK_EVENT ? 130 : 129;
    g_control_code = code;
    if (g_wake) SetEvent(g_wake);
    // The program's thread ends the run at its next wait; one that is busy
    // for longer has the console given back from here.  After a closed
    // window's event Windows ends the process anyway.
    for (int i = 0; i < 100 && !g_left.load(); ++i) Sleep(10);
    if (!g_left.load()) p->control_end(code);
    return TRUE;
}

// A crash gives the console back too (its screen buffer and input modes),
// then goes on as it would: Windows reports it and ends the process.
LONG WINAPI on_crash(EXCEPTION_POINTERS*) {
    if (ConsolePlatform* p = g_active.exchange(nullptr)) p->give_console_back();
    return EXCEPTION_CONTINUE_SEARCH;
}

// Wine's console, which draws in the terminal it runs in.
bool under_wine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace

// ---- start and end ----------------------------------------------------------

bool ConsolePlatform::start(const char* program_name, CtrlC ctrl_c) {
    program_name_ = program_name;
    ctrl_c_ends_ = ctrl_c == CtrlC::EndsProgram;
    g_ctrl_c_is_key = !ctrl_c_ends_;
    in_ = GetStdHandle(STD_INPUT_HANDLE);
    user_out_ = GetStdHandle(STD_OUTPUT_HANDLE);
    if (!GetConsoleMode(in_, &saved_in_mode_) || !GetConsoleMode(user_out_, &saved_out_mode_)) {
        std::fprintf(stderr, "%s: needs a console for its screen and keyboard\n", program_name);
        return false;
    }
    out_ = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                     CONSOLE_TEXTMODE_BUFFER, nullptr);
    if (out_ == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "%s: cannot make a screen buffer of its own in this console\n", program_name);
        return false;
    }
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(user_out_, &info)) saved_attributes_ = info.wAttributes;
    GetConsoleCursorInfo(user_out_, &saved_cursor_);
    QueryPerformanceFrequency(&frequency_);
    QueryPerformanceCounter(&epoch_);
    g_wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    // Ctrl-C comes as a key (no processed input), so that a program that
    // reads it can; Ctrl-Break and closing the window come to the handler.
    // No quick edit: a click would stop the program's output.
    SetConsoleMode(in_, ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS);
    SetConsoleMode(out_, 0);
    // Waits as short as the programs' own (a sound tick, a note's gap).
    timeBeginPeriod(1);
    started_ = true;
    g_active = this;
    SetConsoleCtrlHandler(on_control, TRUE);
    SetUnhandledExceptionFilter(on_crash);
    std::atexit([] {
        if (ConsolePlatform* p = g_active.load()) p->leave();
    });
    SetConsoleActiveScreenBuffer(out_);
    wide_cells_ = under_wine() ? WideCells::ZeroWidthTrail : WideCells::Flagged;
    catch_up_with_host();
    return true;
}

void ConsolePlatform::type_ctrl_c() {
    INPUT_RECORD r{};
    r.EventType = KEY_EVENT;
    r.Event.KeyEvent = {TRUE, 1, 'C', 0, {}, LEFT_CTRL_PRESSED};
    r.Event.KeyEvent.uChar.UnicodeChar = 3;
    DWORD done = 0;
    WriteConsoleInputW(in_, &r, 1, &done);
}

void ConsolePlatform::leave() {
    if (!started_ || restored_.exchange(true)) return;
    g_active = nullptr;
    give_console_back();
    CONSOLE_SCREEN_BUFFER_INFO info{};
    const bool wide = GetConsoleScreenBufferInfo(user_out_, &info) && info.srWindow.Right - info.srWindow.Left + 1 >= kCols;
    if (show_last_screen_ && wide) print_last_screen();
    show_last_screen_ = false;
    print_parting_line();
    sound_host::stop_host_audio();
    printer_.close();
    g_left = true;
}

void ConsolePlatform::give_console_back() {
    // Wine's console in a terminal keeps on the terminal what the
    // programs' buffer showed, and gives the user's buffer its output mode
    // and cursor: the programs' buffer is blanked first, at its origin, so
    // that only what is written afterwards stays, as on Windows, where the
    // user's own buffer comes back.
    DWORD done = 0;
    const DWORD n = static_cast<DWORD>(std::max(rows_, 1)) * static_cast<DWORD>(std::max(cols_, 1));
    FillConsoleOutputCharacterW(out_, L' ', n, {0, 0}, &done);
    FillConsoleOutputAttribute(out_, saved_attributes_, n, {0, 0}, &done);
    SetConsoleCursorPosition(out_, {0, 0});
    SetConsoleActiveScreenBuffer(user_out_);
    // Its own modes: CR LF as line ends, not as glyphs.
    SetConsoleMode(user_out_, saved_out_mode_);
    SetConsoleCursorInfo(user_out_, &saved_cursor_);
    SetConsoleMode(in_, saved_in_mode_);
    timeEndPeriod(1);
}

// On the PC a program's last screen stayed up when it ended.  Here the
// user's own screen buffer comes back, so the rows in use are written out
// below what it held, in their colours (blink aside).
void ConsolePlatform::print_last_screen() {
    const TextScreen& s = screen();
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(user_out_, &info);
    const WORD plain = info.wAttributes;
    for (int row = 1, rows = used_rows(s); row <= rows; ++row) {
        std::wstring run;
        int attr = -1;
        for (int col = 1, end = used_columns(s, row); col <= end; ++col) {
            const Cell& c = s.at(row, col);
            if ((c.attr & 0x7f) != attr) {
                write_console_text(user_out_, run);
                run.clear();
                attr = c.attr & 0x7f;
                SetConsoleTextAttribute(user_out_, static_cast<WORD>(attr));
            }
            // A wide character's lead writes both its columns.
            if (const char16_t ch = console_char(s, (row - 1) * kCols + col - 1)) run += static_cast<wchar_t>(ch);
        }
        write_console_text(user_out_, run);
        SetConsoleTextAttribute(user_out_, plain);
        write_console_text(user_out_, L"\r\n");
    }
}

void ConsolePlatform::print_parting_line() {
    const std::string& line = parting_line();
    if (line.empty()) return;
    std::string out = std::string(program_name_) + ": ";
    append_text_as_utf8(out, line);
    write_error_line(out);
}

void ConsolePlatform::finish(int code) {
    show_last_screen_ = true;
    leave();
    std::fflush(nullptr);
    std::exit(code);
}

void ConsolePlatform::end_at_once(int code) {
    sound_host::silence();
    leave();
    std::fflush(nullptr);
    std::exit(code);
}

// From the handler's thread, while the program's own thread is busy and
// may be using the printer and the sound: only the console is given back
// here (once, whichever thread comes first), then the process ends.
void ConsolePlatform::control_end(int code) {
    if (!restored_.exchange(true)) {
        g_active = nullptr;
        give_console_back();
    } else {
        for (int i = 0; i < 200 && !g_left.load(); ++i) Sleep(10);
    }
    ExitProcess(static_cast<UINT>(code));
}

// ---- clock ------------------------------------------------------------------

Time ConsolePlatform::now() {
    LARGE_INTEGER c{};
    QueryPerformanceCounter(&c);
    const auto ticks = static_cast<std::uint64_t>(c.QuadPart - epoch_.QuadPart);
    const auto f = static_cast<std::uint64_t>(frequency_.QuadPart);
    return ticks / f * kUnitsPerSecond + ticks % f * kUnitsPerSecond / f;
}

// ---- the screen ---------------------------------------------------------------

bool ConsolePlatform::catch_up_with_host() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(out_, &info)) return false;
    const int cols = info.srWindow.Right - info.srWindow.Left + 1;
    const int rows = info.srWindow.Bottom - info.srWindow.Top + 1;
    const bool at_origin = info.srWindow.Left == 0 && info.srWindow.Top == 0;
    if (cols == cols_ && rows == rows_ && at_origin && info.dwSize.X == cols && info.dwSize.Y == rows) return false;
    // The buffer is the window, with nothing to scroll to: the field's
    // place is then the window's.
    SMALL_RECT window{0, 0, static_cast<SHORT>(cols - 1), static_cast<SHORT>(rows - 1)};
    SetConsoleWindowInfo(out_, TRUE, &window);
    SetConsoleScreenBufferSize(out_, {static_cast<SHORT>(cols), static_cast<SHORT>(rows)});
    set_window_size(cols, rows);
    return true;
}

void ConsolePlatform::paint_border() {
    const int b = screen().border();
    DWORD done = 0;
    const DWORD n = static_cast<DWORD>(rows_) * static_cast<DWORD>(cols_);
    FillConsoleOutputCharacterW(out_, L' ', n, {0, 0}, &done);
    FillConsoleOutputAttribute(out_, static_cast<WORD>((b & 15) << 4), n, {0, 0}, &done);
    drawn_border_ = b;
}

void ConsolePlatform::paint_small_message() {
    DWORD done = 0;
    const DWORD n = static_cast<DWORD>(rows_) * static_cast<DWORD>(cols_);
    FillConsoleOutputCharacterW(out_, L' ', n, {0, 0}, &done);
    FillConsoleOutputAttribute(out_, 0x07, n, {0, 0}, &done);
    for (const MessageLine& line : small_window_message("window", cols_, rows_)) {
        const std::wstring wide(line.text.begin(), line.text.end());
        WriteConsoleOutputCharacterW(out_, wide.data(), static_cast<DWORD>(wide.size()),
                                     {static_cast<SHORT>(line.col), static_cast<SHORT>(line.row)}, &done);
    }
    CONSOLE_CURSOR_INFO hidden{25, FALSE};
    SetConsoleCursorInfo(out_, &hidden);
    cursor_shown_ = -1;
}

void ConsolePlatform::write_span(int row, int col0, int col1) {
    SMALL_RECT at{static_cast<SHORT>(left_ + col0), static_cast<SHORT>(top_ + row),
                  static_cast<SHORT>(left_ + col1), static_cast<SHORT>(top_ + row)};
    WriteConsoleOutputW(out_, field_.data(), {kCols, kRows}, {static_cast<SHORT>(col0), static_cast<SHORT>(row)}, &at);
}

void ConsolePlatform::show_cursor() {
    const TextScreen& s = screen();
    const int shown = s.cursor_shown() ? 1 : 0;
    const int row = s.abs_row(), col = std::min(s.abs_col(), kCols);
    if (shown && (row != cursor_row_ || col != cursor_col_ || shown != cursor_shown_))
        SetConsoleCursorPosition(out_, {static_cast<SHORT>(left_ + col - 1), static_cast<SHORT>(top_ + row - 1)});
    if (shown != cursor_shown_) {
        CONSOLE_CURSOR_INFO ci{25, shown ? TRUE : FALSE};
        SetConsoleCursorInfo(out_, &ci);
    }
    cursor_shown_ = shown;
    cursor_row_ = row;
    cursor_col_ = col;
}

void ConsolePlatform::update_host() {
    catch_up_with_host();
    if (small_) hold_while_small();
    const TextScreen& s = screen();
    const bool phase = blink_shown_at(now());
    // Renumbered texts leave the drawn cells' numbers meaning others.
    const bool full = full_redraw_ || s.border() != drawn_border_ || s.text_epoch() != drawn_text_epoch_;
    const bool changed = full || s.generation() != drawn_generation_;
    if (full) paint_border();
    if (changed || drawn_.flipped(phase)) {
        // Per row, the span of cells to write: only what changed reaches
        // the console.
        std::array<int, kRows> first, last;
        first.fill(kCols);
        last.fill(-1);
        const auto paint = [&](int i) {
            const ConsoleCell cell = console_cell(s, i, phase, wide_cells_);
            CHAR_INFO& ci = field_[static_cast<std::size_t>(i)];
            ci.Char.UnicodeChar = static_cast<WCHAR>(cell.ch);
            ci.Attributes = cell.attributes;
            const auto row = static_cast<std::size_t>(i / kCols);
            first[row] = std::min(first[row], i % kCols);
            last[row] = std::max(last[row], i % kCols);
        };
        const bool content = drawn_.update(s.cells(), phase, full, [&](int i, const Cell&) {
            paint(i);
            // A wide character's two cells are written together: the
            // trail holds the lead's character too.
            if (i % kCols > 0 && s.cells()[static_cast<std::size_t>(i)].wide_trail()) paint(i - 1);
            if (i % kCols < kCols - 1 && s.cells()[static_cast<std::size_t>(i + 1)].wide_trail()) paint(i + 1);
        });
        for (int row = 0; row < kRows; ++row)
            if (last[static_cast<std::size_t>(row)] >= 0)
                write_span(row, first[static_cast<std::size_t>(row)], last[static_cast<std::size_t>(row)]);
        drawn_generation_ = s.generation();
        drawn_text_epoch_ = s.text_epoch();
        if (content) quiet_since_ = now();
    }
    full_redraw_ = false;
    show_cursor();
}

// ---- keys and waits -------------------------------------------------------------

bool ConsolePlatform::read_input() {
    keys_in_.clear();
    keys_pasted_.clear();
    // Every event waiting now is one batch, however many reads it takes:
    // a paste longer than a read's 64 characters is still a paste.
    int typed = 0;
    DWORD waiting = 0;
    while (GetNumberOfConsoleInputEvents(in_, &waiting) && waiting > 0) {
        std::array<INPUT_RECORD, 128> events;
        DWORD got = 0;
        if (!ReadConsoleInputW(in_, events.data(), std::min<DWORD>(waiting, events.size()), &got) || got == 0) break;
        for (DWORD i = 0; i < got; ++i) {
            const INPUT_RECORD& r = events[i];
            if (r.EventType == WINDOW_BUFFER_SIZE_EVENT) full_redraw_ = true;
            if (r.EventType != KEY_EVENT) continue;
            const KEY_EVENT_RECORD& k = r.Event.KeyEvent;
            const auto unit = static_cast<char16_t>(k.uChar.UnicodeChar);
            // A character's two halves are each a press (and a release).
            const char32_t ch = k.bKeyDown && unit != 0 ? surrogates_.join(unit) : unit;
            if (k.bKeyDown && unit != 0 && ch == 0) continue;
            const KeyCode key = console_key({k.bKeyDown != FALSE, k.wVirtualKeyCode, ch, k.dwControlKeyState});
            if (key.empty()) continue;
            if (key.is_char() && key.code >= 32) ++typed;
            for (int n = std::max<int>(1, k.wRepeatCount); n > 0; --n) keys_in_.push_back(key);
        }
    }
    keys_pasted_.assign(keys_in_.size(), typed >= kPasteChars);
    return !keys_in_.empty();
}

bool ConsolePlatform::wait_input(Time wait) {
    const HANDLE handles[2] = {in_, g_wake};
    // Rounded up: waking a little early would only cost another round.
    const DWORD ms = wait == kForever ? INFINITE
                                      : static_cast<DWORD>(std::min<Time>((wait + kUnitsPerMs - 1) / kUnitsPerMs, 3'600'000));
    const DWORD r = WaitForMultipleObjects(g_wake ? 2 : 1, handles, FALSE, ms);
    if (const int code = g_control_code.load()) end_at_once(code);
    return r == WAIT_OBJECT_0;
}

}  // namespace con::windows
