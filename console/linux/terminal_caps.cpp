// The terminal's capabilities as the writer uses them: its strings, as it
// is sent them, the writes that reach it, and the colour and attribute
// codes of a look.
#include "console/linux/terminal_writer.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "console/linux/terminal_glyphs.h"
#include "console/linux/terminal_signals.h"
#include "console/screen/box_lines.h"

#include "console/linux/terminal_curses.h"

namespace con {
namespace {

// tputs hands each byte to a plain function: this is where they go.
std::string* g_sink = nullptr;
int to_sink(int c) {
    g_sink->push_back(static_cast<char>(c));
    return c;
}

// The older setf/setb number the colours with blue and red (and cyan and
// yellow) swapped.
int old_colour_number(int c) { return (c & 10) | ((c & 1) << 2) | ((c & 4) >> 2); }

}  // namespace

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

void write_all(std::string_view s) {
    // A stop waits until all of it is written.
    HeldStops held;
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

TermWriter::TermWriter(bool colours, bool pc_rgb) {
    cup_ = capability("cup");
    hpa_ = capability("hpa");
    cuf_ = capability("cuf");
    cub_ = capability("cub");
    ech_ = capability("ech");
    cud_ = capability("cud");
    cuu_ = capability("cuu");
    cub1_ = expand(capability("cub1"));
    cud1_ = expand(capability("cud1"));
    home_ = expand(capability("home"));
    cr_ = expand(capability("cr"));
    dl1_ = expand(capability("dl1"));
    il1_ = expand(capability("il1"));
    dl_ = capability("dl");
    il_ = capability("il");
    kept_below_ = tigetflag("db") > 0;
    csr_ = capability("csr");
    ind_ = expand(capability("ind"));
    ri_ = expand(capability("ri"));
    indn_ = capability("indn");
    rin_ = capability("rin");
    by_lines_ = (!dl1_.empty() || dl_ != nullptr) && (!il1_.empty() || il_ != nullptr);
    by_region_ = csr_ != nullptr && !ind_.empty() && !ri_.empty();
    el_ = expand(capability("el"));
    clear_ = expand(capability("clear"));
    sgr0_ = expand(capability("sgr0"));
    op_ = expand(capability("op"));
    // Bold and reverse can only be used where they can be turned off again.
    if (!sgr0_.empty()) {
        bold_ = expand(capability("bold"));
        rev_ = expand(capability("rev"));
        smul_ = expand(capability("smul"));
    }
    rmam_ = expand(capability("rmam"));
    smam_ = expand(capability("smam"));
    civis_ = expand(capability("civis"));
    cnorm_ = expand(capability("cnorm"));
    bce_ = tigetflag("bce") > 0;
    corner_wraps_ = tigetflag("am") > 0 && tigetflag("xenl") <= 0;
    // Where writing a row's last cell wraps at once, the last cell of a
    // region's bottom row would scroll the region: the region goes after
    // the move.
    keeps_region_ = by_region_ && !corner_wraps_;
    insert_char_ = expand(capability("ich1"));
    if (insert_char_.empty() && capability("ich") != nullptr) insert_char_ = expand(tiparm(capability("ich"), 1));
    smir_ = expand(capability("smir"));
    rmir_ = expand(capability("rmir"));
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
    pc_rgb_ = has_colours() && pc_rgb;
    if (pc_rgb_) {
        // The terminal's colour c is sent as the PC's colour that it stands for.
        for (int pc = 0; pc < 16; ++pc) {
            const std::uint32_t v = kPcColours[static_cast<std::size_t>(pc)];
            const std::string rgb = std::to_string(v >> 16) + ";" + std::to_string((v >> 8) & 0xff) + ";" +
                                    std::to_string(v & 0xff) + "m";
            const auto c = static_cast<std::size_t>(ansi16(pc));
            setaf_[c] = "\x1b[38;2;" + rgb;
            setab_[c] = "\x1b[48;2;" + rgb;
        }
    }
}

std::string TermWriter::look_codes(CellLook look) const {
    std::string s = plain_codes();
    if (look.bold) s += bold_;
    if (look.rev) s += rev_;
    if (look.underline) s += smul_;
    if (look.fg >= 0) s += setaf_[static_cast<std::size_t>(look.fg & 15)];
    if (look.bg >= 0) s += setab_[static_cast<std::size_t>(look.bg & 15)];
    return s;
}

}  // namespace con
