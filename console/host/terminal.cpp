// The terminal platform.  ncursesw describes the terminal and sets its
// modes; the cells are written by TermWriter below.  The keyboard is read
// straight from standard input and decoded by KeyDecoder, so no curses key
// handling (and none of its one-second Esc delay) is involved.
#define NCURSES_WIDECHAR 1
#include "console/host/terminal.h"

#include <curses.h>

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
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
#include <limits>

#include "console/console.h"
#include "console/platform/console_state.h"
#include "console/screen/cp437.h"
#include "console/sound/audio.h"
#include "console/sound/host.h"

// Last: its capability macros (lines, columns, ...) would rename ours.
#include <term.h>

// curses.h defines some stdscr routines as macros; these names are ours.
#undef border
#undef clear
#undef erase
#undef refresh
#undef move

namespace con {
namespace {

// ---- what the signal handlers may touch ------------------------------------
// Only async-signal-safe work happens in a handler: it writes the prepared
// reset sequence, puts back the saved terminal modes and ends or stops the
// process; on a resume it puts the program's modes back and leaves the
// redraw to the program's next look at the terminal.

termios g_saved_modes;
volatile sig_atomic_t g_have_modes = 0;
termios g_program_modes;                   // raw, no echo: the program's own
volatile sig_atomic_t g_have_program_modes = 0;
char g_reset[256];
volatile sig_atomic_t g_reset_len = 0;
int g_wake[2] = {-1, -1};                  // self-pipe: a signal wakes poll()
volatile sig_atomic_t g_resized = 0;
volatile sig_atomic_t g_resumed = 0;       // continued after a stop

void wake_main() {
    if (g_wake[1] >= 0) {
        char b = 0;
        ssize_t r = write(g_wake[1], &b, 1);
        (void)r;
    }
}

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
    wake_main();
    errno = saved;
}

void install(int sig, void (*handler)(int), int flags) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = flags;
    sigaction(sig, &sa, nullptr);
}

// A stop (kill -TSTP, job control): the terminal is handed back as it was
// before the program, then the process stops for real.
void on_stop(int sig) {
    int saved = errno;
    restore_from_handler();
    install(sig, SIG_DFL, 0);
    sigset_t just;
    sigemptyset(&just);
    sigaddset(&just, sig);
    pthread_sigmask(SIG_UNBLOCK, &just, nullptr);
    raise(sig);
    // Continued here, after on_continue has run.
    install(sig, on_stop, 0);
    errno = saved;
}

// A resume (fg, kill -CONT), with or without a stop of ours before it: the
// program's modes at once, so that keys typed now are not echoed; the
// screen is redrawn whole where the program next looks at the terminal.
void on_continue(int) {
    int saved = errno;
    if (g_have_program_modes) tcsetattr(STDIN_FILENO, TCSANOW, &g_program_modes);
    g_resumed = 1;
    wake_main();
    errno = saved;
}

// Appends a string, as the terminal is sent it, to the reset sequence.
void add_reset(std::string_view s) {
    std::size_t have = static_cast<std::size_t>(g_reset_len);
    if (have + s.size() >= sizeof g_reset) return;
    std::memcpy(g_reset + have, s.data(), s.size());
    g_reset_len = static_cast<sig_atomic_t>(have + s.size());
}

// Bracketed paste: the terminal marks pasted text, which is then taken
// whole.  A terminal without the mode ignores these private-mode strings.
constexpr const char* kPasteOn = "\x1b[?2004h";
constexpr const char* kPasteOff = "\x1b[?2004l";

// ---- colours ----------------------------------------------------------------

// PC colour numbers in the terminal's order (the PC has blue at 1, the
// terminal red).
constexpr std::array<short, 8> kAnsi = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN, COLOR_CYAN,
                                        COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

short ansi16(int pc) { return static_cast<short>(kAnsi[pc & 7] + ((pc & 8) ? 8 : 0)); }

// The colours are sent as they are, but a terminal is judged by the colour
// pairs it declares: 16 foregrounds on 8 backgrounds (pair 0 being the
// terminal's own), and 16 more for a bright border.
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

// The platform that has the terminal, for an exit that bypasses finish().
TerminalPlatform* g_active = nullptr;

constexpr Time kSecond = kUnitsPerSecond;
// A wait with no end but a key (or a signal, a blink, a pending Esc).
constexpr Time kForever = std::numeric_limits<Time>::max();
// The pause of an empty poll, while anything is going on (a key or a change
// on the screen within kQuietAfter, a sound): short, since the program may
// have work to do between its polls.
constexpr Time kIdlePoll = 2 * kUnitsPerMs;
// Once all is quiet, a polling program only waits for a key, which ends the
// pause at once: a long pause costs no key latency, only wakeups.
constexpr Time kQuietPoll = 50 * kUnitsPerMs;
constexpr Time kQuietAfter = kSecond;
// Key checks in a row, with no wait between, that make a busy loop.
constexpr int kSpinChecks = 1000;
// Checks closer together than this count as one run.
constexpr Time kSpinGap = 20 * kUnitsPerMs / 1000;

}  // namespace

// ---- the writer ---------------------------------------------------------------
// Curses is asked only for the terminal's strings; the cells are written
// here, so that an update sends just what changed and leaves the attributes
// as they are (curses turns them off after every update, which nearly
// doubles what a changed cell costs).

namespace {

// tputs hands each byte to a plain function: this is where they go.
std::string* g_sink = nullptr;
int to_sink(int c) {
    g_sink->push_back(static_cast<char>(c));
    return c;
}

// A terminfo string as the terminal is sent it (padding applied); empty for
// a capability the terminal lacks.
std::string expand(const char* s) {
    std::string out;
    if (s == nullptr || s == reinterpret_cast<char*>(-1)) return out;
    g_sink = &out;
    tputs(s, 1, to_sink);
    g_sink = nullptr;
    return out;
}

const char* capability(const char* name) {
    char* s = tigetstr(name);
    return s == nullptr || s == reinterpret_cast<char*>(-1) ? nullptr : s;
}

// Colour changes of the form ESC [ numbers m can share one sequence.
bool plain_sgr(std::string_view s) {
    if (s.size() < 4 || s.substr(0, 2) != "\x1b[" || s.back() != 'm') return false;
    return s.substr(2, s.size() - 3).find_first_not_of("0123456789;") == std::string_view::npos;
}

// The older setf/setb number the colours with blue and red (and cyan and
// yellow) swapped.
int old_colour_number(int c) { return (c & 10) | ((c & 1) << 2) | ((c & 4) >> 2); }

void write_all(std::string_view s) {
    while (!s.empty()) {
        ssize_t n = write(STDOUT_FILENO, s.data(), s.size());
        if (n > 0) {
            s.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EINTR) {
        } else if (n < 0 && errno == EAGAIN) {
            pollfd pfd {STDOUT_FILENO, POLLOUT, 0};
            poll(&pfd, 1, 100);
        } else {
            return;   // the terminal has gone
        }
    }
}

}  // namespace

// How a cell looks: colours in the terminal's numbering (-1 is the
// terminal's own colour), bold, reverse video.
struct CellLook {
    std::int8_t fg = -1, bg = -1;
    bool bold = false, rev = false;
    bool operator==(const CellLook&) const = default;
};

// Keeps what the terminal shows (every cell, the cursor, the attributes in
// force) and sends, for each update, the cells that look different, the
// cursor moved and the attributes changed only where that is needed, in one
// write().
class TermWriter {
public:
    explicit TermWriter(bool colours);
    bool has_colours() const { return !setaf_[0].empty(); }
    // A new size: nothing on the terminal is known any more.
    void resize(int rows, int cols);
    // Blanks the screen: in `blank`'s colour where the terminal erases in
    // the current background, else in its own.
    void clear(CellLook blank);
    void put(int row, int col, char32_t ch, CellLook look);
    // Whether the cursor is to be seen after the next flush.
    void want_cursor(bool shown) { want_cursor_ = shown; }
    bool cursor_wanted() const { return want_cursor_; }
    // Sends what differs and leaves the cursor at (row, col).
    void flush(int row, int col);
    // Attributes off and the cursor shown, before the terminal is handed back.
    void reset_attributes();

private:
    struct Shown {
        char32_t ch = 0;   // 0: not known
        CellLook look;
    };
    // A blank shows only its background (its foreground, in reverse video).
    static bool same(const Shown& a, const Shown& b) {
        if (a.ch != b.ch || a.ch == 0) return false;
        if (a.ch != U' ') return a.look == b.look;
        if (a.look.rev != b.look.rev) return false;
        return a.look.rev ? a.look.fg == b.look.fg && a.look.bold == b.look.bold : a.look.bg == b.look.bg;
    }
    bool can_erase(int bg) const { return bce_ || bg < 0; }
    // Draws from the differing cell at (row, col); returns the column to go on from.
    int draw(int row, int col);
    void erase(int row, int col, int n, const std::string& seq);
    void move_to(int row, int col);
    void set_look(const Shown& cell);
    void add_sgr(const std::string& seq);
    Shown& shown(int row, int col) { return shown_[static_cast<std::size_t>(row * cols_ + col)]; }
    Shown& target(int row, int col) { return target_[static_cast<std::size_t>(row * cols_ + col)]; }

    // The terminal's strings.
    const char* cup_ = nullptr;
    const char* hpa_ = nullptr;
    const char* cuf_ = nullptr;
    const char* cub_ = nullptr;
    const char* ech_ = nullptr;
    std::string cub1_, el_, clear_, sgr0_, op_, bold_, rev_, rmam_, smam_, civis_, cnorm_;
    std::array<std::string, 16> setaf_, setab_;
    bool bce_ = false;
    bool corner_wraps_ = false;   // writing the last cell would scroll

    int rows_ = 0, cols_ = 0;
    std::vector<Shown> shown_, target_;
    std::vector<std::pair<int, int>> dirty_;   // per row, the columns to look at
    int crow_ = -1, ccol_ = -1;                // the cursor, -1: not known
    bool want_cursor_ = false;
    int cursor_seen_ = -1;                     // the cursor shown (1) or hidden (0), -1: not known
    CellLook cur_;
    bool cur_known_ = false;
    std::size_t sgr_at_ = std::string::npos;   // where a joinable sequence ends out_
    std::string out_;
};

TermWriter::TermWriter(bool colours) {
    cup_ = capability("cup");
    hpa_ = capability("hpa");
    cuf_ = capability("cuf");
    cub_ = capability("cub");
    ech_ = capability("ech");
    cub1_ = expand(capability("cub1"));
    el_ = expand(capability("el"));
    clear_ = expand(capability("clear"));
    sgr0_ = expand(capability("sgr0"));
    op_ = expand(capability("op"));
    // Bold and reverse can only be used where they can be turned off again.
    if (!sgr0_.empty()) {
        bold_ = expand(capability("bold"));
        rev_ = expand(capability("rev"));
    }
    rmam_ = expand(capability("rmam"));
    smam_ = expand(capability("smam"));
    civis_ = expand(capability("civis"));
    cnorm_ = expand(capability("cnorm"));
    bce_ = tigetflag("bce") > 0;
    corner_wraps_ = tigetflag("am") > 0 && tigetflag("xenl") <= 0;
    if (colours) {
        const char* af = capability("setaf");
        const char* ab = capability("setab");
        bool old = af == nullptr || ab == nullptr;
        if (old) {
            af = capability("setf");
            ab = capability("setb");
        }
        if (af != nullptr && ab != nullptr) {
            for (int c = 0; c < 16; ++c) {
                int n = old ? old_colour_number(c) : c;
                setaf_[c] = expand(tiparm(af, n));
                setab_[c] = expand(tiparm(ab, n));
            }
        }
    }
}

void TermWriter::resize(int rows, int cols) {
    rows_ = std::max(rows, 1);
    cols_ = std::max(cols, 1);
    std::size_t n = static_cast<std::size_t>(rows_ * cols_);
    shown_.assign(n, Shown{});
    target_.assign(n, Shown{U' ', {}});
    dirty_.assign(static_cast<std::size_t>(rows_), {0, cols_ - 1});
    crow_ = ccol_ = -1;
    cursor_seen_ = -1;
}

void TermWriter::clear(CellLook blank) {
    if (clear_.empty()) {
        for (int r = 0; r < rows_; ++r) {
            for (int c = 0; c < cols_; ++c) target(r, c) = {U' ', blank};
            dirty_[static_cast<std::size_t>(r)] = {0, cols_ - 1};
        }
        return;
    }
    if (!bce_) blank.bg = -1;
    set_look({U' ', blank});
    out_ += clear_;
    Shown now {U' ', {-1, bce_ ? cur_.bg : std::int8_t(-1), false, false}};
    std::fill(shown_.begin(), shown_.end(), now);
    std::fill(target_.begin(), target_.end(), now);
    for (auto& d : dirty_) d = {cols_, -1};
    crow_ = ccol_ = 0;   // clear also homes the cursor
}

void TermWriter::put(int row, int col, char32_t ch, CellLook look) {
    if (row < 0 || row >= rows_ || col < 0 || col >= cols_) return;
    // Never a control character: it would act instead of showing.
    if (ch < 0x20 || (ch >= 0x7f && ch < 0xa0)) ch = U'?';
    if (!has_colours()) look.fg = look.bg = -1;
    if (bold_.empty()) look.bold = false;
    if (rev_.empty()) look.rev = false;
    Shown& t = target(row, col);
    t = {ch, look};
    if (same(shown(row, col), t)) return;
    auto& d = dirty_[static_cast<std::size_t>(row)];
    d.first = std::min(d.first, col);
    d.second = std::max(d.second, col);
}

void TermWriter::flush(int row, int col) {
    // Hidden before the cells are drawn, shown once it is in place.
    if (!want_cursor_ && cursor_seen_ != 0) {
        out_ += civis_;
        cursor_seen_ = 0;
    }
    for (int r = 0; r < rows_; ++r) {
        auto& d = dirty_[static_cast<std::size_t>(r)];
        for (int c = d.first; c <= d.second && c < cols_;) {
            if (same(shown(r, c), target(r, c))) ++c;
            else c = draw(r, c);
        }
        d = {cols_, -1};
    }
    move_to(std::clamp(row, 0, rows_ - 1), std::clamp(col, 0, cols_ - 1));
    if (want_cursor_ && cursor_seen_ != 1) {
        out_ += cnorm_;
        cursor_seen_ = 1;
    }
    write_all(out_);
    out_.clear();
}

void TermWriter::reset_attributes() {
    if (!cur_known_ || !(cur_ == CellLook{})) out_ += sgr0_.empty() ? op_ : sgr0_;
    cur_ = {};
    cur_known_ = true;
    if (cursor_seen_ != 1) out_ += cnorm_;
    cursor_seen_ = 1;
    write_all(out_);
    out_.clear();
}

int TermWriter::draw(int row, int col) {
    const Shown& t = target(row, col);
    // A run of blanks may be cheaper erased than written.
    if (t.ch == U' ' && !t.look.rev && can_erase(t.look.bg)) {
        int end = col, last = col;
        for (; end < cols_; ++end) {
            const Shown& e = target(row, end);
            if (e.ch != U' ' || e.look.rev || e.look.bg != t.look.bg) break;
            if (!same(shown(row, end), e)) last = end;
        }
        std::size_t spaces = static_cast<std::size_t>(last - col + 1);
        if (end == cols_ && !el_.empty() && el_.size() < spaces) {
            erase(row, col, cols_ - col, el_);
            return cols_;
        }
        if (ech_ != nullptr && spaces > 8) {
            int n = last - col + 1;
            std::string seq = expand(tiparm(ech_, n));
            // Erasing leaves the cursor where it was: moving on costs too.
            std::size_t on = cuf_ ? expand(tiparm(cuf_, n)).size() : 8;
            if (seq.size() + on < spaces) {
                erase(row, col, n, seq);
                return col + n;
            }
        }
    }
    bool corner = row == rows_ - 1 && col == cols_ - 1;
    if (corner && corner_wraps_) {
        // The cursor would wrap and scroll the screen: write it with the
        // margin off, or erase it; else it is left.
        if (rmam_.empty() || smam_.empty()) {
            if (t.ch == U' ' && !t.look.rev && can_erase(t.look.bg) && !el_.empty()) erase(row, col, 1, el_);
            return col + 1;
        }
        move_to(row, col);
        set_look(t);
        out_ += rmam_;
        append_utf8(out_, t.ch);
        out_ += smam_;
    } else {
        move_to(row, col);
        set_look(t);
        append_utf8(out_, t.ch);
    }
    shown(row, col) = {t.ch, cur_};
    // At the last column the cursor waits at the margin, or has wrapped.
    if (++ccol_ >= cols_) crow_ = ccol_ = -1;
    return col + 1;
}

void TermWriter::erase(int row, int col, int n, const std::string& seq) {
    move_to(row, col);
    set_look(target(row, col));
    out_ += seq;
    for (int c = col; c < col + n; ++c) shown(row, c) = {U' ', {-1, cur_.bg, false, false}};
}

void TermWriter::move_to(int row, int col) {
    if (row == crow_ && col == ccol_) return;
    std::string best = expand(tiparm(cup_, row, col));
    if (row == crow_ && ccol_ >= 0) {
        auto consider = [&](std::string s) {
            if (!s.empty() && s.size() < best.size()) best = std::move(s);
        };
        if (hpa_) consider(expand(tiparm(hpa_, col)));
        if (col > ccol_) {
            if (cuf_) consider(expand(tiparm(cuf_, col - ccol_)));
            // Writing again what the cells between show, if that needs no
            // change of attributes.
            std::string again;
            bool ok = cur_known_;
            for (int c = ccol_; ok && c < col && again.size() < best.size(); ++c) {
                const Shown& s = shown(row, c);
                ok = same(s, {s.ch, cur_});
                append_utf8(again, s.ch);
            }
            if (ok) consider(std::move(again));
        } else {
            if (col == ccol_ - 1) consider(cub1_);
            if (cub_) consider(expand(tiparm(cub_, ccol_ - col)));
        }
    }
    out_ += best;
    crow_ = row;
    ccol_ = col;
}

void TermWriter::set_look(const Shown& cell) {
    const CellLook& want = cell.look;
    // A blank's foreground (and bold) cannot be seen; in reverse video its
    // background cannot.
    const bool fg_free = cell.ch == U' ' && !want.rev;
    const bool bg_free = cell.ch == U' ' && want.rev;
    sgr_at_ = std::string::npos;
    if (!cur_known_ || (cur_.rev && !want.rev) || (cur_.bold && !want.bold && !fg_free) ||
        (!fg_free && want.fg < 0 && cur_.fg >= 0) || (!bg_free && want.bg < 0 && cur_.bg >= 0)) {
        out_ += sgr0_.empty() ? op_ : sgr0_;
        cur_ = {};
        cur_known_ = true;
    }
    if (want.bold && !cur_.bold && !fg_free) {
        add_sgr(bold_);
        cur_.bold = true;
    }
    if (want.rev && !cur_.rev) {
        add_sgr(rev_);
        cur_.rev = true;
    }
    if (!fg_free && want.fg != cur_.fg) {
        add_sgr(setaf_[want.fg & 15]);
        cur_.fg = want.fg;
    }
    if (!bg_free && want.bg != cur_.bg) {
        add_sgr(setab_[want.bg & 15]);
        cur_.bg = want.bg;
    }
}

void TermWriter::add_sgr(const std::string& seq) {
    bool plain = plain_sgr(seq);
    if (plain && sgr_at_ == out_.size()) {
        out_.back() = ';';
        out_.append(seq, 2);
    } else {
        out_ += seq;
    }
    sgr_at_ = plain ? out_.size() : std::string::npos;
}

TerminalPlatform::TerminalPlatform() = default;
TerminalPlatform::~TerminalPlatform() = default;

// ---- start and end ----------------------------------------------------------

bool TerminalPlatform::start(const char* program_name, CtrlC ctrl_c) {
    ctrl_c_ends_ = ctrl_c == CtrlC::EndsProgram;
    program_name_ = program_name;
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
    install(SIGTSTP, on_stop, 0);
    install(SIGCONT, on_continue, SA_RESTART);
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
    // interrupted drawing left half-written.  A terminal with no screen of
    // its own for the program is cleared instead, so that no half of the
    // program's screen stays.
    alternate_screen_ = capability("smcup") != nullptr && capability("rmcup") != nullptr;
    g_reset[0] = 0x18;
    g_reset_len = 1;
    add_reset(kPasteOff);
    add_reset(expand(capability("sgr0")));
    add_reset(expand(capability("cnorm")));
    add_reset(expand(capability(alternate_screen_ ? "rmcup" : "clear")));

    raw();
    noecho();
    nonl();
    if (tcgetattr(STDIN_FILENO, &g_program_modes) == 0) g_have_program_modes = 1;

    colours_ = Colours::None;
    if (has_colors() && start_color() == OK) {
        use_default_colors();
        if (COLORS >= 16 && COLOR_PAIRS > kBorderPairs) {
            colours_ = Colours::Sixteen;
            border_pairs_ = COLOR_PAIRS >= kBorderPairs + 16;
        } else if (COLORS >= 8 && COLOR_PAIRS >= 64) {
            colours_ = Colours::Eight;
        }
    }
    out_ = std::make_unique<TermWriter>(colours_ != Colours::None);
    if (!out_->has_colours()) colours_ = Colours::None;   // none that we can send

    // Curses keeps what it sends while starting (the alternate screen, among
    // others) until it next flushes; showing the cursor is what flushes it
    // without drawing.  A terminal that cannot has one curses update, of a
    // blank screen, before the writer takes over.
    if (curs_set(1) == ERR) doupdate();
    // What puts the terminal into program mode again after a stop.
    resume_ = expand(capability("smcup")) + kPasteOn;
    write_all(kPasteOn);
    apply_size();
    return true;
}

void TerminalPlatform::restore() {
    if (!started_ || restored_) return;
    restored_ = true;
    g_have_program_modes = 0;
    g_reset_len = 0;
    // Curses has not drawn and so thinks the attributes are off already.
    if (out_) out_->reset_attributes();
    write_all(kPasteOff);
    endwin();
    if (g_have_modes) tcsetattr(STDIN_FILENO, TCSANOW, &g_saved_modes);
    std::fflush(stdout);
}

void TerminalPlatform::leave() {
    g_active = nullptr;
    restore();
    // Without an alternate screen the terminal still shows the program's
    // screen: it goes, as it does with one.
    if (started_ && !alternate_screen_) {
        std::fputs(expand(capability("clear")).c_str(), stdout);
        std::fflush(stdout);
    }
    if (show_last_screen_ && wide_enough()) print_last_screen();
    show_last_screen_ = false;
    print_parting_line();
    sound_host::stop_host_audio();
    printer_.close();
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

void TerminalPlatform::print_parting_line() {
    const std::string& line = parting_line();
    if (line.empty()) return;
    std::string out = std::string(program_name_) + ": ";
    for (char c : line) append_utf8(out, static_cast<char32_t>(g_glyph[static_cast<std::uint8_t>(c)]));
    out += '\n';
    std::fputs(out.c_str(), stderr);
}

void TerminalPlatform::finish(int code) {
    show_last_screen_ = true;
    leave();
    std::fflush(nullptr);
    std::exit(code);
}

void TerminalPlatform::interrupt() {
    sound_host::silence();
    leave();
    std::fflush(nullptr);
    std::exit(128 + SIGINT);
}

bool TerminalPlatform::wide_enough() const {
    // The size now: the terminal may have shrunk since the last look.
    winsize ws {};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) return ws.ws_col >= kCols;
    return cols_ >= kCols;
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
        // Curses keeps the size too: endwin leaves the cursor on the last row.
        if (ws.ws_row != LINES || ws.ws_col != COLS) resize_term(ws.ws_row, ws.ws_col);
    }
    rows_ = LINES;
    cols_ = COLS;
    small_ = rows_ < kRows || cols_ < kCols;
    top_ = small_ ? 0 : (rows_ - kRows) / 2;
    left_ = small_ ? 0 : (cols_ - kCols) / 2;
    full_redraw_ = true;
    // The terminal may have reflowed whatever it showed: nothing is known.
    out_->resize(rows_, cols_);
}

void TerminalPlatform::paint_cell(int index, const Cell& cell, bool blink_shown) {
    int fg = cell.fg();
    int bg = cell.bg();
    char32_t ch = static_cast<char32_t>(g_glyph[cell.ch]);
    if (cell.blink() && !blink_shown) ch = U' ';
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
        // As on a monochrome adapter: light backgrounds (and dark text on
        // any background) in reverse video, bright text in bold.
        look.bold = fg & 8;
        look.rev = bg != 0 && (bg == 7 || (fg & 7) == 0);
        break;
    }
    out_->put(top_ + index / kCols, left_ + index % kCols, ch, look);
}

void TerminalPlatform::paint_border(bool whole_screen) {
    int b = screen().border();
    CellLook look;
    if (colours_ == Colours::Sixteen && border_pairs_) {
        look = {COLOR_WHITE, static_cast<std::int8_t>(ansi16(b & 15)), false, false};
    } else if (colours_ != Colours::None) {
        look = {COLOR_WHITE, static_cast<std::int8_t>(kAnsi[b & 7]), false, false};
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
    out_->clear({});
    char size[48];
    std::snprintf(size, sizeof size, "to at least 80 x 25 (now %d x %d)", cols_, rows_);
    std::string whole = std::string("Please enlarge the terminal ") + size;
    std::vector<std::string> texts;
    if (static_cast<int>(whole.size()) <= cols_) {
        texts = {whole};
    } else {
        texts = {"Please enlarge the terminal", size};
    }
    texts.push_back("Ctrl-C ends the program");
    int row = std::max(0, (rows_ - static_cast<int>(texts.size())) / 2);
    for (const std::string& text : texts) {
        int len = static_cast<int>(text.size());
        int col = std::max(0, (cols_ - len) / 2);
        for (int i = 0; i < len && col + i < cols_; ++i)
            out_->put(row, col + i, static_cast<unsigned char>(text[static_cast<std::size_t>(i)]), {});
        ++row;
    }
    out_->want_cursor(false);
    out_->flush(std::min(row - 1, rows_ - 1), 0);
}

void TerminalPlatform::hold_while_small() {
    // The program is held while its screen cannot be shown; keys typed
    // meanwhile are dropped (push_keys), but Ctrl-C lets the user out.
    bool shown = false;
    while (small_) {
        if (!shown) {
            paint_small_message();
            shown = true;
        }
        wait_input(kSecond);
        if (catch_up_with_host()) shown = false;
        read_input();
        push_keys();
    }
    full_redraw_ = true;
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

void TerminalPlatform::update_terminal() {
    catch_up_with_host();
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
    const bool cursor_seen = s.cursor_shown() != out_->cursor_wanted();
    if (!changed && !flip && !moved && !border && !cursor_seen) return;
    out_->want_cursor(s.cursor_shown());

    if (full || border) paint_border(full);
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
    if (!painted && !moved && !cursor_seen) return;
    cursor_row_ = crow;
    cursor_col_ = ccol;
    out_->flush(top_ + crow - 1, left_ + ccol - 1);
}

// ---- keys -------------------------------------------------------------------

bool TerminalPlatform::read_input() {
    decoded_.clear();
    decoded_pasted_.clear();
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
            decoder_.feed(std::string_view(buf, static_cast<std::size_t>(got)), now(), decoded_, &decoded_pasted_);
            if (static_cast<std::size_t>(got) < sizeof buf) break;
        } else {
            break;
        }
    }
    decoder_.expire(now(), decoded_, &decoded_pasted_);
    return !decoded_.empty();
}

bool TerminalPlatform::expire_keys() {
    decoded_.clear();
    decoded_pasted_.clear();
    decoder_.expire(now(), decoded_, &decoded_pasted_);
    return !decoded_.empty();
}

void TerminalPlatform::push_keys() {
    // A typed Ctrl-C ends the programs that do not use it as a key, as it
    // ends other terminal programs, and any program while it cannot be seen.
    for (std::size_t i = 0; i < decoded_.size(); ++i)
        if (decoded_[i].is(3) && !decoded_pasted_[i] && (ctrl_c_ends_ || small_)) interrupt();
    // Keys typed at the message for a small terminal would act unseen.
    if (small_) {
        decoded_.clear();
        decoded_pasted_.clear();
    }
    if (!decoded_.empty()) quiet_since_ = now();
    // Keys beyond the buffer's room are dropped there, as the PC dropped
    // what came while its buffer was full.
    for (std::size_t i = 0; i < decoded_.size(); ++i) keys().push(decoded_[i], decoded_pasted_[i]);
    decoded_.clear();
    decoded_pasted_.clear();
}

bool TerminalPlatform::wait_input(Time wait) {
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {g_wake[0], POLLIN, 0}};
    // Rounded up: waking a little early would only cost another round.
    // Without the self-pipe a signal could not end a wait for ever.
    const bool forever = wait == kForever && g_wake[0] >= 0;
    std::uint64_t ns = (std::min<Time>(wait, 3600 * kSecond) * 100000 + 119317) / 119318;
    timespec ts {static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
    int n = ppoll(fds, g_wake[0] >= 0 ? 2 : 1, forever ? nullptr : &ts, nullptr);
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

void TerminalPlatform::take_arrived_keys() {
    // The screen is brought up to date as at a key check: a program that
    // discards keys between long stretches of work shows what it is doing.
    user_turn();
}

void TerminalPlatform::empty_key_check() {
    // A key check returns at once, but a loop that does nothing else must not
    // spin a core: after a run of checks that follow each other closely,
    // each further one waits a moment for input (a key ends it at once).
    // Checks with real work between them (a chapter's buffer moving on)
    // never wait.
    if (now() - last_empty_check_ >= kSpinGap) empty_checks_ = 0;
    if (++empty_checks_ >= kSpinChecks) {
        if (wait_input(poll_pause(now()))) {
            read_input();
            push_keys();
        } else if (expire_keys()) {
            push_keys();
        }
    }
    last_empty_check_ = now();
}


Time TerminalPlatform::poll_pause(Time now) const {
    const bool sound = sound_host::busy() || sound::generator_divisor() != 0;
    return now >= quiet_since_ + kQuietAfter && !sound ? kQuietPoll : kIdlePoll;
}

void TerminalPlatform::pass_time(Time until, bool wake_on_key) {
    empty_checks_ = 0;
    update_terminal();
    Time t = now();
    // An empty poll's pause: long enough that a program polling for keys
    // costs next to nothing, and a key still ends it at once.
    if (wake_on_key && until <= t + kUnitsPerMs) until = t + poll_pause(t);
    // Nothing wakes the program but what it waits for and what must be
    // shown or settled meanwhile: a key, a signal, a blink, a pending Esc.
    while (t < until) {
        Time wake = until;
        if (auto d = decoder_.deadline()) wake = std::min(wake, std::max(*d, t));
        if (blinking_ > 0) wake = std::min(wake, (t / kBlinkHalf + 1) * kBlinkHalf);
        bool input = wait_input(wake == kForever ? kForever : wake - t);
        bool got = input ? read_input() : expire_keys();
        push_keys();
        if (got && wake_on_key) return;
        if (g_resized || g_resumed || (blinking_ > 0 && ((now() / kBlinkHalf) % 2 == 0) != drawn_phase_))
            update_terminal();
        t = now();
    }
}

// ---- printer ----------------------------------------------------------------

bool TerminalPlatform::printer_open() {
    const char* path = std::getenv("PATH");
    return printer_.open(path != nullptr ? path : "");
}

bool TerminalPlatform::printer_write(std::string_view bytes) { return printer_.write(bytes); }

std::string TerminalPlatform::printer_end_job() { return printer_.end_job(); }

}  // namespace con
