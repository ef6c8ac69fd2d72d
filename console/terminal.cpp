// The terminal platform.  ncursesw draws; the keyboard is read straight from
// standard input and decoded by KeyDecoder, so no curses key handling (and
// none of its one-second Esc delay) is involved.
#define NCURSES_WIDECHAR 1
#include "console/terminal.h"

#include <curses.h>

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "console/console.h"
#include "console/console_state.h"
#include "console/cp437.h"
#include "console/sound_host.h"

// curses.h defines some stdscr routines as macros; these names are ours.
#undef border
#undef clear
#undef erase
#undef refresh
#undef move

extern char** environ;

namespace con {
namespace {

// ---- what the signal handlers may touch ------------------------------------
// Only async-signal-safe work happens in a handler: it writes the prepared
// reset sequence, puts back the saved terminal modes and ends the process.

termios g_saved_modes;
volatile sig_atomic_t g_have_modes = 0;
char g_reset[256];
volatile sig_atomic_t g_reset_len = 0;
int g_wake[2] = {-1, -1};                  // self-pipe: a signal wakes poll()
volatile sig_atomic_t g_resized = 0;

void restore_from_handler() {
    if (g_reset_len > 0) {
        ssize_t r = write(STDOUT_FILENO, g_reset, static_cast<size_t>(g_reset_len));
        (void)r;
    }
    if (g_have_modes) tcsetattr(STDIN_FILENO, TCSANOW, &g_saved_modes);
}

void on_terminate(int sig) {
    restore_from_handler();
    _exit(128 + sig);
}

void on_crash(int sig) {
    // SA_RESETHAND has put the default action back: re-raising it gives the
    // usual core dump and exit status.
    restore_from_handler();
    raise(sig);
}

void on_resize(int) {
    int saved = errno;
    g_resized = 1;
    if (g_wake[1] >= 0) {
        char b = 0;
        ssize_t r = write(g_wake[1], &b, 1);
        (void)r;
    }
    errno = saved;
}

void install(int sig, void (*handler)(int), int flags) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = flags;
    sigaction(sig, &sa, nullptr);
}

// Appends a terminfo string to the reset sequence, if the terminal has it.
void add_reset(const char* cap) {
    char* s = tigetstr(cap);
    if (s == nullptr || s == reinterpret_cast<char*>(-1)) return;
    std::size_t n = std::strlen(s);
    std::size_t have = static_cast<std::size_t>(g_reset_len);
    if (have + n >= sizeof g_reset) return;
    std::memcpy(g_reset + have, s, n);
    g_reset_len = static_cast<sig_atomic_t>(have + n);
}

// ---- colours ----------------------------------------------------------------

// PC colour numbers in the terminal's order (the PC has blue at 1, the
// terminal red).
constexpr std::array<short, 8> kAnsi = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN, COLOR_CYAN,
                                        COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

short ansi16(int pc) { return static_cast<short>(kAnsi[pc & 7] + ((pc & 8) ? 8 : 0)); }

// Colour pairs: foreground * 8 + background (foreground 0-15, or 0-7 with
// bold for the bright half), never pair 0, whose colours the terminal owns;
// black on black is drawn as a blank in another pair.  Then 16 pairs for the
// border when there are enough.
constexpr int kBorderPairs = 128;

// The glyph of each CP437 code as the terminal gets it.
std::array<wchar_t, 256> g_glyph{};

void make_glyphs() {
    for (int i = 0; i < 256; ++i) {
        wchar_t w = static_cast<wchar_t>(cp437_to_unicode(static_cast<std::uint8_t>(i)));
        // A glyph the locale cannot show one column wide would break the grid.
        if (w < 0x20 || (w >= 0x7f && wcwidth(w) != 1)) w = (i >= 128 || i < 32 || i == 127) ? L'?' : L' ';
        g_glyph[i] = w;
    }
    g_glyph[0] = L' ';
    g_glyph[32] = L' ';
    g_glyph[255] = L' ';   // the non-breaking space is a blank on the screen
}

bool utf8_locale() {
    const char* cs = nl_langinfo(CODESET);
    return cs != nullptr && (std::strcmp(cs, "UTF-8") == 0 || std::strcmp(cs, "utf8") == 0);
}

// The screen is drawn in Unicode; a terminal set to a non-UTF-8 locale is
// given a UTF-8 character type all the same (the box characters are the
// point of these programs), numbers always in the C form.
void choose_locale() {
    std::setlocale(LC_ALL, "");
    if (!utf8_locale()) {
        for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8", "en_US.utf8"}) {
            if (std::setlocale(LC_CTYPE, name) && utf8_locale()) break;
        }
    }
    std::setlocale(LC_NUMERIC, "C");
}

std::string find_on_path(const char* name) {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return {};
    std::string_view rest(path);
    while (true) {
        std::size_t colon = rest.find(':');
        std::string dir(rest.substr(0, colon));
        if (!dir.empty()) {
            std::string full = dir + "/" + name;
            struct stat st {};
            if (stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(full.c_str(), X_OK) == 0)
                return full;
        }
        if (colon == std::string_view::npos) return {};
        rest.remove_prefix(colon + 1);
    }
}

// Appends bytes to the printer file; false when it cannot be written.
bool append_to_file(int& fd, std::string_view bytes) {
    if (fd < 0) {
        fd = open("PRINTER.TXT", O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) return false;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Print jobs handed to a spooler that has not yet ended.  A spooler that
// ends in failure (no printer configured, say) has its job kept in the file
// instead, so nothing printed is lost.
struct SpoolJob {
    int pid;
    std::string bytes;
};
std::vector<SpoolJob> g_jobs;

void reap_jobs(int& file_fd) {
    std::erase_if(g_jobs, [&](SpoolJob& job) {
        int status = 0;
        pid_t r = waitpid(job.pid, &status, WNOHANG);
        if (r == 0) return false;
        bool failed = r < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0;
        if (failed && r > 0) append_to_file(file_fd, job.bytes);
        return true;
    });
}

// The platform that has the terminal, for an exit that bypasses finish().
TerminalPlatform* g_active = nullptr;

constexpr Time kSecond = kUnitsPerSecond;
constexpr Time kIdlePoll = 2 * kUnitsPerMs;
constexpr Time kQuietPoll = 5 * kUnitsPerMs;
constexpr Time kQuietAfter = kSecond;
// Key checks in a row, with no wait between, that make a busy loop.
constexpr int kSpinChecks = 1000;
// Checks closer together than this count as one run.
constexpr Time kSpinGap = 20 * kUnitsPerMs / 1000;
// A print job goes to the spooler once the program has sent nothing for
// this long: the spooler prints when its input ends.
constexpr Time kSpoolIdle = 3 * kSecond;
// No write to the printer may hold the program longer than this.
constexpr int kPrinterWriteMs = 2000;

}  // namespace

// ---- start and end ----------------------------------------------------------

bool TerminalPlatform::start(const char* program_name) {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        std::fprintf(stderr, "%s: needs a terminal for its screen and keyboard\n", program_name);
        return false;
    }
    choose_locale();
    make_glyphs();
    epoch_ = 0;
    epoch_ = now();

    if (tcgetattr(STDIN_FILENO, &g_saved_modes) == 0) g_have_modes = 1;
    if (pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0) g_wake[0] = g_wake[1] = -1;

    // Handlers go in before curses starts, so that it leaves these signals
    // to us.  The key signals cannot come from the keyboard in raw mode.
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) install(sig, on_terminate, 0);
    for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL})
        install(sig, on_crash, SA_RESETHAND | SA_NODEFER);
    install(SIGWINCH, on_resize, SA_RESTART);
    // A spooler that goes away must give a failed write, not end us.
    install(SIGPIPE, SIG_IGN, 0);

    SCREEN* scr = newterm(nullptr, stdout, stdin);
    if (scr == nullptr) scr = newterm("xterm", stdout, stdin);
    if (scr == nullptr) {
        std::fprintf(stderr, "%s: this terminal type is unknown (TERM=%s)\n", program_name,
                     std::getenv("TERM") ? std::getenv("TERM") : "");
        return false;
    }
    set_term(scr);
    started_ = true;
    g_active = this;
    // Whatever calls exit(), the terminal is put back and the audio thread
    // ends before the program's statics go.
    std::atexit([] {
        if (g_active) g_active->leave();
    });
    char* cup = tigetstr("cup");
    if (cup == nullptr || cup == reinterpret_cast<char*>(-1)) {
        restore();
        std::fprintf(stderr, "%s: this terminal (TERM=%s) cannot place the cursor\n", program_name,
                     std::getenv("TERM") ? std::getenv("TERM") : "");
        return false;
    }

    // From here on an unexpected end puts the terminal back: attributes off,
    // cursor shown, the normal screen.  CAN first ends any sequence that the
    // interrupted drawing left half-written.
    g_reset[0] = 0x18;
    g_reset_len = 1;
    add_reset("sgr0");
    add_reset("cnorm");
    add_reset("rmcup");

    raw();
    noecho();
    nonl();
    typeahead(-1);          // always finish an update, whatever input waits
    scrollok(stdscr, FALSE);
    leaveok(stdscr, FALSE);
    curs_set(1);

    colours_ = Colours::None;
    if (has_colors() && start_color() == OK) {
        // Pair 0, which no cell uses, is left as the terminal's own colours:
        // curses returns to it after every update, and so that costs the
        // shortest sequence.
        use_default_colors();
        if (COLORS >= 16 && COLOR_PAIRS > kBorderPairs) {
            colours_ = Colours::Sixteen;
            for (int fg = 0; fg < 16; ++fg)
                for (int bg = 0; bg < 8; ++bg)
                    if (fg * 8 + bg) init_pair(static_cast<short>(fg * 8 + bg), ansi16(fg), kAnsi[bg]);
            border_pairs_ = COLOR_PAIRS >= kBorderPairs + 16;
            if (border_pairs_)
                for (int b = 0; b < 16; ++b)
                    init_pair(static_cast<short>(kBorderPairs + b), COLOR_WHITE, ansi16(b));
        } else if (COLORS >= 8 && COLOR_PAIRS >= 64) {
            colours_ = Colours::Eight;
            for (int fg = 0; fg < 8; ++fg)
                for (int bg = 0; bg < 8; ++bg)
                    if (fg * 8 + bg) init_pair(static_cast<short>(fg * 8 + bg), kAnsi[fg], kAnsi[bg]);
        }
    }

    apply_size();
    return true;
}

void TerminalPlatform::restore() {
    if (!started_ || restored_) return;
    restored_ = true;
    g_reset_len = 0;
    endwin();
    if (g_have_modes) tcsetattr(STDIN_FILENO, TCSANOW, &g_saved_modes);
    std::fflush(stdout);
}

void TerminalPlatform::leave() {
    g_active = nullptr;
    restore();
    if (show_last_screen_) print_last_screen();
    show_last_screen_ = false;
    sound_host::stop_host_audio();
    close_printer(true);
}

// On the PC a program's last screen stayed up when it ended: a farewell
// logo, an error report.  Here the terminal's own screen comes back, so the
// rows in use are written out below it, in their colours (blink aside).
void TerminalPlatform::print_last_screen() {
    const TextScreen& s = screen();
    auto used = [](const Cell& c) { return (c.ch != ' ' && c.ch != 0 && c.ch != 255) || c.bg() != 0; };
    auto last_used = [&](int row) {
        int last = 0;
        for (int col = 1; col <= kCols; ++col)
            if (used(s.at(row, col))) last = col;
        return last;
    };
    int rows = 0;
    for (int row = 1; row <= kRows; ++row)
        if (last_used(row)) rows = row;
    std::string out;
    for (int row = 1; row <= rows; ++row) {
        int attr = -1;
        for (int col = 1, end = last_used(row); col <= end; ++col) {
            const Cell& c = s.at(row, col);
            if (colours_ != Colours::None && (c.attr & 0x7f) != attr) {
                attr = c.attr & 0x7f;
                int fg = ansi16(c.fg());
                out += "\x1b[0;" + std::to_string(fg < 8 ? 30 + fg : 82 + fg) + ";" +
                       std::to_string(40 + kAnsi[c.bg()]) + "m";
            }
            append_utf8(out, static_cast<char32_t>(g_glyph[c.ch]));
        }
        if (attr >= 0) out += "\x1b[0m";
        out += '\n';
    }
    std::fputs(out.c_str(), stdout);
}

void TerminalPlatform::finish(int code) {
    show_last_screen_ = true;
    leave();
    std::fflush(nullptr);
    std::exit(code);
}

// ---- clock ------------------------------------------------------------------

Time TerminalPlatform::now() {
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    Time t = static_cast<Time>(ts.tv_sec) * kUnitsPerSecond +
             static_cast<Time>(ts.tv_nsec) * 119318 / 100000;
    return t - epoch_;
}

// ---- drawing ----------------------------------------------------------------

void TerminalPlatform::apply_size() {
    winsize ws {};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
        if (ws.ws_row != LINES || ws.ws_col != COLS) resize_term(ws.ws_row, ws.ws_col);
    }
    rows_ = LINES;
    cols_ = COLS;
    small_ = rows_ < kRows || cols_ < kCols;
    top_ = small_ ? 0 : (rows_ - kRows) / 2;
    left_ = small_ ? 0 : (cols_ - kCols) / 2;
    full_redraw_ = true;
    // The terminal may have reflowed whatever it showed: start from blank.
    clearok(curscr, TRUE);
}

void TerminalPlatform::paint_cell(int index, const Cell& cell, bool blink_shown) {
    int fg = cell.fg();
    int bg = cell.bg();
    wchar_t w[2] = {g_glyph[cell.ch], 0};
    if (cell.blink() && !blink_shown) w[0] = L' ';
    attr_t attrs = A_NORMAL;
    short pair = 0;
    switch (colours_) {
    case Colours::Sixteen:
        if (fg == 0 && bg == 0) {
            fg = 7;
            w[0] = L' ';
        }
        pair = static_cast<short>(fg * 8 + bg);
        break;
    case Colours::Eight:
        if ((fg & 7) == 0 && bg == 0) {
            // Black on black is a blank; grey on black has no pair of its
            // own (pair 0 is the terminal's), and plain white is nearest.
            if (fg == 0) w[0] = L' ';
            fg = 7;
        }
        if (fg & 8) attrs |= A_BOLD;
        pair = static_cast<short>((fg & 7) * 8 + bg);
        break;
    case Colours::None:
        // As on a monochrome adapter: light backgrounds (and dark text on
        // any background) in reverse video, bright text in bold.
        if (fg & 8) attrs |= A_BOLD;
        if (bg != 0 && (bg == 7 || (fg & 7) == 0)) attrs |= A_REVERSE;
        break;
    }
    cchar_t cc {};
    setcchar(&cc, w, attrs, pair, nullptr);
    mvwadd_wch(stdscr, top_ + index / kCols, left_ + index % kCols, &cc);
}

void TerminalPlatform::paint_border() {
    int b = screen().border();
    attr_t attrs = A_NORMAL;
    short pair = 0;
    if (colours_ == Colours::Sixteen && border_pairs_) {
        pair = static_cast<short>(kBorderPairs + (b & 15));
    } else if (colours_ != Colours::None) {
        pair = static_cast<short>(7 * 8 + (b & 7));
    }
    cchar_t blank {};
    wchar_t w[2] = {L' ', 0};
    setcchar(&blank, w, attrs, pair, nullptr);
    for (int r = 0; r < rows_; ++r) {
        bool field_row = r >= top_ && r < top_ + kRows;
        for (int c = 0; c < cols_; ++c) {
            if (field_row && c >= left_ && c < left_ + kCols) {
                c = left_ + kCols - 1;
                continue;
            }
            mvwadd_wch(stdscr, r, c, &blank);
        }
    }
    drawn_border_ = b;
}

void TerminalPlatform::paint_small_message() {
    werase(stdscr);
    char size[48];
    std::snprintf(size, sizeof size, "to at least 80 x 25 (now %d x %d)", cols_, rows_);
    std::string whole = std::string("Please enlarge the terminal ") + size;
    std::vector<std::string> lines;
    if (static_cast<int>(whole.size()) <= cols_) {
        lines = {whole};
    } else {
        lines = {"Please enlarge the terminal", size};
    }
    lines.push_back("Ctrl-C ends the program");
    int row = std::max(0, (rows_ - static_cast<int>(lines.size())) / 2);
    for (const std::string& text : lines) {
        int len = static_cast<int>(text.size());
        int col = std::max(0, (cols_ - len) / 2);
        if (row < rows_) mvwaddnstr(stdscr, row, col, text.c_str(), cols_ - col);
        ++row;
    }
    wmove(stdscr, std::min(row - 1, rows_ - 1), 0);
    wnoutrefresh(stdscr);
    doupdate();
}

void TerminalPlatform::hold_while_small() {
    // The program is held while its screen cannot be shown; keys typed
    // meanwhile stay in the buffer, and Ctrl-C lets the user out.
    bool shown = false;
    while (small_) {
        if (!shown) {
            paint_small_message();
            shown = true;
        }
        wait_input(kSecond);
        if (g_resized) {
            g_resized = 0;
            apply_size();
            shown = false;
        }
        if (read_input()) {
            for (const KeyCode& k : decoded_)
                if (k.is(3)) end_program(128 + SIGINT);
        }
        push_keys();
    }
    full_redraw_ = true;
}

void TerminalPlatform::update_terminal() {
    if (g_resized) {
        g_resized = 0;
        apply_size();
    }
    if (small_) hold_while_small();

    const TextScreen& s = screen();
    const bool phase = (now() / kBlinkHalf) % 2 == 0;
    const bool full = full_redraw_;
    const bool changed = full || s.generation() != drawn_generation_;
    const bool flip = blinking_ > 0 && phase != drawn_phase_;
    const int crow = s.abs_row();
    const int ccol = std::min(s.abs_col(), kCols);
    const bool moved = crow != cursor_row_ || ccol != cursor_col_;
    const bool border = s.border() != drawn_border_;
    if (!changed && !flip && !moved && !border) return;

    if (full) {
        werase(stdscr);
    }
    if (full || border) paint_border();
    // A program that rewrites the same text moves the generation without
    // changing a cell: then nothing reaches the terminal.
    bool painted = full || border;
    if (changed || flip) {
        const CellGrid& cells = s.cells();
        int blinking = 0;
        bool content = false;
        for (int i = 0; i < kRows * kCols; ++i) {
            const Cell& c = cells[i];
            if (c.blink()) ++blinking;
            bool differs = !(c == drawn_[i]);
            if (full || differs || (c.blink() && flip)) {
                paint_cell(i, c, phase);
                drawn_[i] = c;
                painted = true;
                content = content || differs;
            }
        }
        blinking_ = blinking;
        drawn_phase_ = phase;
        drawn_generation_ = s.generation();
        if (content) quiet_since_ = now();
    }
    full_redraw_ = false;
    if (!painted && !moved) return;
    cursor_row_ = crow;
    cursor_col_ = ccol;
    wmove(stdscr, top_ + crow - 1, left_ + ccol - 1);
    wnoutrefresh(stdscr);
    doupdate();
}

// ---- keys -------------------------------------------------------------------

bool TerminalPlatform::read_input() {
    decoded_.clear();
    char buf[512];
    for (;;) {
        pollfd pfd {STDIN_FILENO, POLLIN, 0};
        int n = poll(&pfd, 1, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        if (pfd.revents & (POLLIN | POLLHUP | POLLERR)) {
            ssize_t got = read(STDIN_FILENO, buf, sizeof buf);
            if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (got <= 0) {
                // The terminal has gone: nobody can see or type any more.
                end_program(128 + SIGHUP);
            }
            decoder_.feed(std::string_view(buf, static_cast<std::size_t>(got)), now(), decoded_);
            if (static_cast<std::size_t>(got) < sizeof buf) break;
        } else {
            break;
        }
    }
    decoder_.expire(now(), decoded_);
    return !decoded_.empty();
}

bool TerminalPlatform::expire_keys() {
    decoded_.clear();
    decoder_.expire(now(), decoded_);
    return !decoded_.empty();
}

void TerminalPlatform::push_keys() {
    if (!decoded_.empty()) quiet_since_ = now();
    for (const KeyCode& k : decoded_) keys().push(k);
    decoded_.clear();
}

bool TerminalPlatform::wait_input(Time wait) {
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {g_wake[0], POLLIN, 0}};
    // Rounded up: waking a little early would only cost another round.
    std::uint64_t ns = (std::min<Time>(wait, kSecond) * 100000 + 119317) / 119318;
    timespec ts {static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
    int n = ppoll(fds, g_wake[0] >= 0 ? 2 : 1, &ts, nullptr);
    if (n > 0 && g_wake[0] >= 0 && (fds[1].revents & POLLIN)) {
        char drain[64];
        while (read(g_wake[0], drain, sizeof drain) > 0) {
        }
    }
    return n > 0 && (fds[0].revents != 0);
}

bool TerminalPlatform::user_turn() {
    update_terminal();
    bool got = read_input();
    push_keys();
    return got;
}

void TerminalPlatform::empty_key_check() {
    // A key check returns at once, but a loop that does nothing else must not
    // spin a core: after a run of checks that follow each other closely,
    // each further one waits a moment for input (a key ends it at once).
    // Checks with real work between them (a chapter's buffer moving on)
    // never wait.
    if (now() - last_empty_check_ >= kSpinGap) empty_checks_ = 0;
    if (++empty_checks_ >= kSpinChecks) {
        if (wait_input(kIdlePoll)) {
            read_input();
            push_keys();
        } else if (expire_keys()) {
            push_keys();
        }
    }
    last_empty_check_ = now();
}


void TerminalPlatform::pass_time(Time until, bool wake_on_key) {
    empty_checks_ = 0;
    update_terminal();
    if (spool_fd_ >= 0 && now() >= last_print_ + kSpoolIdle) close_printer(false);
    if (!g_jobs.empty()) reap_jobs(file_fd_);
    Time t = now();
    // An empty poll's pause: long enough that a program polling for keys
    // costs next to nothing, and a key still ends it at once.  Once nothing
    // has happened for a while (no key, no change on the screen) it grows.
    if (wake_on_key && until <= t + kUnitsPerMs)
        until = t + (t >= quiet_since_ + kQuietAfter ? kQuietPoll : kIdlePoll);
    while (t < until) {
        Time wake = until;
        if (auto d = decoder_.deadline()) wake = std::min(wake, std::max(*d, t));
        if (blinking_ > 0) wake = std::min(wake, (t / kBlinkHalf + 1) * kBlinkHalf);
        bool input = wait_input(wake - t);
        bool got = input ? read_input() : expire_keys();
        push_keys();
        if (got && wake_on_key) return;
        if (g_resized || (blinking_ > 0 && ((now() / kBlinkHalf) % 2 == 0) != drawn_phase_))
            update_terminal();
        t = now();
    }
}

// ---- printer ----------------------------------------------------------------

bool TerminalPlatform::printer_open() {
    spooler_ = find_on_path("lpr");
    if (spooler_.empty()) spooler_ = find_on_path("lp");
    if (!spooler_.empty()) return true;
    // No spooler: the bytes go to a file, made at the first write.
    return access(".", W_OK) == 0;
}

bool TerminalPlatform::spool(std::string_view bytes) {
    if (spool_fd_ < 0) {
        int p[2];
        if (pipe2(p, O_CLOEXEC) != 0) return false;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, p[0], STDIN_FILENO);
        // Its messages must not tear the screen.
        posix_spawn_file_actions_addopen(&fa, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&fa, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        posix_spawnattr_setsigdefault(&attr, &defaults);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
        std::string name = spooler_.substr(spooler_.rfind('/') + 1);
        char* argv[] = {name.data(), nullptr};
        pid_t pid = -1;
        int rc = posix_spawn(&pid, spooler_.c_str(), &fa, &attr, argv, environ);
        posix_spawn_file_actions_destroy(&fa);
        posix_spawnattr_destroy(&attr);
        close(p[0]);
        if (rc != 0) {
            close(p[1]);
            spooler_.clear();   // cannot be started: the file it is
            return append_to_file(file_fd_, bytes);
        }
        spool_fd_ = p[1];
        spool_pid_ = pid;
        fcntl(spool_fd_, F_SETFL, O_NONBLOCK);
    }
    std::size_t done = 0;
    Time give_up = now() + static_cast<Time>(kPrinterWriteMs) * kUnitsPerMs;
    while (done < bytes.size()) {
        ssize_t n = write(spool_fd_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN && now() < give_up) {
            pollfd pfd {spool_fd_, POLLOUT, 0};
            poll(&pfd, 1, 50);
            continue;
        }
        // The spooler has gone or is stuck.  Its job, this write included,
        // goes to the file if it ends in failure.
        job_.append(bytes);
        close_printer(false);
        return false;
    }
    job_.append(bytes);
    last_print_ = now();
    return true;
}

bool TerminalPlatform::printer_write(std::string_view bytes) {
    if (!spooler_.empty()) {
        if (spool(bytes)) return true;
        // A spooler that fails is not tried again: later output goes to
        // the file.
        spooler_.clear();
        return false;
    }
    return append_to_file(file_fd_, bytes);
}

void TerminalPlatform::close_printer(bool at_end) {
    if (spool_fd_ >= 0) {
        close(spool_fd_);
        spool_fd_ = -1;
        g_jobs.push_back({spool_pid_, std::move(job_)});
        job_.clear();
        spool_pid_ = -1;
    }
    if (at_end) {
        // Give a spooler a moment to take its job; never hang on it.
        for (int i = 0; i < 100 && !g_jobs.empty(); ++i) {
            reap_jobs(file_fd_);
            if (!g_jobs.empty()) usleep(10'000);
        }
    }
    reap_jobs(file_fd_);
    if (at_end && file_fd_ >= 0) {
        close(file_fd_);
        file_fd_ = -1;
    }
}

}  // namespace con
