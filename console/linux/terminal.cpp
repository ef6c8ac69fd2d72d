// The terminal platform.  terminfo describes the terminal; its modes are
// set here and the cells written by TermWriter (terminal_writer.h).  The
// keyboard is read straight from standard input and decoded by KeyDecoder,
// so no curses key handling (and none of its one-second Esc delay) is
// involved.  This file holds the platform's start and end, its clock and
// its printer; terminal_draw.cpp mirrors the screen, terminal_input.cpp
// takes the keys and spends the waits, terminal_signals.cpp puts the
// terminal back on a signal, terminal_glyphs.cpp picks what each cell shows.
#include "console/linux/terminal.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "console/console.h"
#include "console/linux/start_failure.h"
#include "console/linux/terminal_glyphs.h"
#include "console/linux/terminal_signals.h"
#include "console/linux/terminal_writer.h"
#include "console/platform/console_state.h"
#include "console/screen/cp437.h"
#include "console/screen/used_area.h"
#include "console/sound/host.h"

#include "console/linux/terminal_curses.h"

namespace con {
namespace {

// The platform that has the terminal, for an exit that bypasses finish().
TerminalPlatform* g_active = nullptr;

// More than ncurses' table of capability names takes (some 500 names).
constexpr std::size_t kNameTableRoom = 64 * 1024;

// The terminal says it takes 24-bit colour: COLORTERM, as the terminal sets
// it, or the terminfo flags RGB (ncurses) and Tc (tmux).
bool takes_24bit_colour() {
    const char* colorterm = std::getenv("COLORTERM");
    const std::string_view c = colorterm != nullptr ? colorterm : "";
    return c == "truecolor" || c == "24bit" || tigetflag("RGB") > 0 || tigetflag("Tc") > 0;
}

// KEEP_TERMINAL_PALETTE, set and neither empty nor 0, keeps the terminal's
// own sixteen colours where it takes 24-bit ones.
bool keeps_terminal_palette() {
    const char* keep = std::getenv("KEEP_TERMINAL_PALETTE");
    return keep != nullptr && *keep != '\0' && std::string_view(keep) != "0";
}

}  // namespace

namespace {
constexpr std::size_t kSetupRoom = 1 << 20;
}  // namespace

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
    draws_text_ = terminal_draws_text(std::getenv("TERM"));
    decoder_.set_esc_wait(KeyDecoder::esc_wait_for(std::getenv("ESCDELAY")));
    epoch_ = 0;
    epoch_ = now();

    if (tcgetattr(STDIN_FILENO, &g_saved_modes) == 0) g_have_modes = 1;
    if (pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0) g_wake[0] = g_wake[1] = -1;

    install_signal_handlers();

    // The terminal's description alone (terminfo): the cells are ours to
    // write, so curses' screens (three copies of the terminal's cells) are
    // never made.
    int err = 0;
    errno = 0;
    // curses reads the description without telling every allocation that
    // failed, and then fails on its first look-up: so much room at least
    // is there, or the start ends for want of memory.
    void* room = std::malloc(kSetupRoom);
    if (room == nullptr) {
        std::fprintf(stderr, "%s: %s\n", program_name, terminal_failure(ENOMEM, 0).c_str());
        return false;
    }
    std::free(room);
    if (setupterm(nullptr, STDOUT_FILENO, &err) != 0) {
        const int setup_errno = errno, setup_err = err;
        // Out of memory, another description fares no better: curses may
        // even report it read, and then fail on its first look-up.
        if (setup_errno == ENOMEM || setupterm("xterm", STDOUT_FILENO, &err) != 0) {
            std::fprintf(stderr, "%s: %s\n", program_name, terminal_failure(setup_errno, setup_err).c_str());
            return false;
        }
    }
    // The first look-up of a capability by its name makes ncurses build its
    // table of the names, an allocation it does not check: a start under a
    // memory limit that would fail there fails here, told as out of memory.
    if (void* room = std::malloc(kNameTableRoom)) std::free(room);
    else throw std::bad_alloc();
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

    // Bracketed paste, where the terminal's entry declares it (BE, BD): the
    // terminal marks pasted text, which is then taken whole.
    if (capability("BE") != nullptr && capability("BD") != nullptr) {
        paste_on_ = expand(capability("BE"));
        paste_off_ = expand(capability("BD"));
    }
    // From here on an unexpected end puts the terminal back.
    alternate_screen_ = capability("smcup") != nullptr && capability("rmcup") != nullptr;
    prepare_reset("");

    // Raw: no line editing, no signals from keys, no flow control, no echo;
    // CR and LF pass as they are both ways (the writer's line feed is a
    // move down, nothing more).
    if (g_have_modes) {
        termios t = g_saved_modes;
        t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ISIG | IEXTEN | ECHO | ECHONL);
        t.c_iflag &= ~static_cast<tcflag_t>(IXON | BRKINT | PARMRK | ICRNL | INLCR | IGNCR);
        t.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
        t.c_cc[VMIN] = 1;
        t.c_cc[VTIME] = 0;
        if (tcsetattr(STDIN_FILENO, TCSADRAIN, &t) == 0) {
            g_program_modes = t;
            g_have_program_modes = 1;
        }
    }

    // Colours as the entry declares them: a way to set both, the number of
    // colours and of pairs.
    colours_ = Colours::None;
    const int colours = tigetnum("colors"), pairs = tigetnum("pairs");
    const bool settable = (capability("setaf") != nullptr && capability("setab") != nullptr) ||
                          (capability("setf") != nullptr && capability("setb") != nullptr);
    if (settable && colours >= 16 && pairs > kBorderPairs) {
        colours_ = Colours::Sixteen;
        border_pairs_ = pairs >= kBorderPairs + 16;
    } else if (settable && colours >= 8 && pairs >= 64) {
        colours_ = Colours::Eight;
    }
    // A terminal that takes 24-bit colour is sent the PC's own sixteen,
    // unless the user keeps the terminal's palette.
    const bool pc_rgb = colours_ != Colours::None && takes_24bit_colour() && !keeps_terminal_palette();
    if (pc_rgb) {
        colours_ = Colours::Sixteen;
        border_pairs_ = true;
    }
    out_ = std::make_unique<TermWriter>(colours_ != Colours::None, pc_rgb);
    if (!out_->has_colours()) colours_ = Colours::None;   // none that we can send

    // What puts the terminal into program mode, at the start and after a
    // stop: the program's own screen, where it has one, and bracketed paste.
    resume_ = expand(capability("smcup")) + paste_on_;
    write_all(resume_);
    program_mode_ = true;
    apply_size();
    return true;
}

void TerminalPlatform::prepare_reset(const std::string& region) {
    // Made aside: a signal meanwhile still finds the last one whole.
    std::string sequence(1, '\x18');   // cancels a sequence half sent
    add_reset(sequence, region);
    add_reset(sequence, paste_off_);
    add_reset(sequence, expand(capability("sgr0")));
    add_reset(sequence, expand(capability("cnorm")));
    add_reset(sequence, expand(capability(alternate_screen_ ? "rmcup" : "clear")));
    publish_reset(sequence);
}

void TerminalPlatform::restore() {
    if (!started_ || restored_) return;
    restored_ = true;
    g_have_program_modes = 0;
    withdraw_reset();
    // Curses has not drawn and so thinks the attributes are off already.
    if (out_) out_->reset_attributes();
    // The cursor on the last row, as the shell then goes on below what the
    // screen shows (a terminal with no screen of its own for the program),
    // then the terminal's own screen.
    if (program_mode_) {
        std::string back = paste_off_;
        if (const char* cup = capability("cup"); cup != nullptr && rows_ > 0) back += expand(tiparm(cup, rows_ - 1, 0));
        back += expand(capability("rmcup"));
        write_all(back);
    }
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
    const int rows = used_rows(s);
    std::string out;
    for (int row = 1; row <= rows; ++row) {
        bool coloured = false;
        CellLook last;
        for (int col = 1, end = used_columns(s, row); col <= end; ++col) {
            const Cell& c = s.at(row, col);
            char32_t ch = static_cast<char32_t>(g_glyph[c.ch]);
            const CellLook look = look_of(c, ch);
            if (!coloured || !(look == last)) {
                out += out_->look_codes(look);
                last = look;
                coloured = true;
            }
            append_utf8(out, ch);
        }
        if (coloured) out += out_->plain_codes();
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

// ---- printer ----------------------------------------------------------------

bool TerminalPlatform::printer_open() {
    const char* path = std::getenv("PATH");
    return printer_.open(path != nullptr ? path : "");
}

bool TerminalPlatform::printer_write(std::string_view bytes) { return printer_.write(bytes); }

std::string TerminalPlatform::printer_end_job() { return printer_.end_job(); }

}  // namespace con
