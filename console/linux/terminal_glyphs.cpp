// The glyphs and colours the terminal is sent, and the locale they need.
#include "console/linux/terminal_glyphs.h"

#include <langinfo.h>

#include <clocale>
#include <cstdint>
#include <cstring>
#include <cwchar>

#include "console/screen/cp437.h"

#include "console/linux/terminal_curses.h"

namespace con {

// The terminal's (ECMA-48) numbers: black 0, red 1, green 2, yellow 3,
// blue 4, magenta 5, cyan 6, white 7.
const std::array<short, 8> kAnsi = {0, 4, 2, 6, 1, 5, 3, 7};

short ansi16(int pc) { return static_cast<short>(kAnsi[pc & 7] + ((pc & 8) ? 8 : 0)); }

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

namespace {

bool utf8_locale() {
    const char* cs = nl_langinfo(CODESET);
    return cs != nullptr && (std::strcmp(cs, "UTF-8") == 0 || std::strcmp(cs, "utf8") == 0);
}

bool g_user_utf8 = false;   // the locale the user set is UTF-8

}  // namespace

bool terminal_draws_text(const char* term) {
    if (!g_user_utf8) return false;
    const std::string t = term ? term : "";
    if (t.empty() || t == "dumb" || t.rfind("ansi", 0) == 0) return false;
    if (t.size() >= 3 && t[0] == 'v' && t[1] == 't' && t[2] >= '0' && t[2] <= '9') return false;
    return true;
}

bool cell_fits(const std::string& utf8, bool wide) {
    std::size_t i = 0;
    bool base = true;
    while (i < utf8.size()) {
        const char32_t c = next_utf8(utf8, i);
        const int w = wcwidth(static_cast<wchar_t>(c));
        if (base ? w != (wide ? 2 : 1) : w != 0) return false;
        base = false;
    }
    return !base;
}

void choose_locale() {
    std::setlocale(LC_ALL, "");
    g_user_utf8 = utf8_locale();
    if (!utf8_locale()) {
        for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8", "en_US.utf8"}) {
            if (std::setlocale(LC_CTYPE, name) && utf8_locale()) break;
        }
    }
    std::setlocale(LC_NUMERIC, "C");
}

}  // namespace con
