#include "console/web/key_map.h"

#include <array>
#include <utility>

#include "console/keys/char_keys.h"
#include "console/screen/cp437.h"

namespace con::web {
namespace {

// The named keys the PC had; both of the browsers' spellings where two are
// in use.
const std::array<std::pair<std::string_view, KeyCode>, 23> kNamed{{
    {"Enter", KeyCode::character(kEnter)},   {"Escape", KeyCode::character(kEsc)},
    {"Esc", KeyCode::character(kEsc)},       {"Backspace", KeyCode::character(kBackspace)},
    {"ArrowUp", KeyCode::scan(scan::Up)},
    {"ArrowDown", KeyCode::scan(scan::Down)}, {"ArrowLeft", KeyCode::scan(scan::Left)},
    {"ArrowRight", KeyCode::scan(scan::Right)}, {"Up", KeyCode::scan(scan::Up)},
    {"Down", KeyCode::scan(scan::Down)},     {"Left", KeyCode::scan(scan::Left)},
    {"Right", KeyCode::scan(scan::Right)},   {"Home", KeyCode::scan(scan::Home)},
    {"End", KeyCode::scan(scan::End)},       {"PageUp", KeyCode::scan(scan::PgUp)},
    {"PageDown", KeyCode::scan(scan::PgDn)}, {"Insert", KeyCode::scan(scan::Ins)},
    {"Delete", KeyCode::scan(scan::Del)},    {"Del", KeyCode::scan(scan::Del)},
    {"Spacebar", KeyCode::character(' ')},   {"Clear", KeyCode{}},
    {"Unidentified", KeyCode{}},             {"Dead", KeyCode{}},
}};

// F1-F10 as scan codes 59-68; F11 and up are no PC keys.
KeyCode function_key(std::string_view key) {
    if (key.size() < 2 || key.size() > 3 || key[0] != 'F') return {};
    int n = 0;
    for (char c : key.substr(1)) {
        if (c < '0' || c > '9') return {};
        n = n * 10 + (c - '0');
    }
    if (n < 1 || n > 10 || (key.size() == 3 && key[1] == '0')) return {};
    return KeyCode::scan(static_cast<std::uint8_t>(scan::F1 + n - 1));
}

// The one character of `key`, or nothing when it holds more or none.
bool single_character(std::string_view key, char32_t* ch) {
    std::size_t i = 0;
    if (key.empty()) return false;
    *ch = next_utf8(key, i);
    return i == key.size() && *ch != 0xfffd;
}

}  // namespace

KeyCode browser_key(std::string_view key, unsigned modifiers) {
    const bool ctrl = modifiers & kCtrl, alt = modifiers & kAlt;
    char32_t ch = 0;
    const bool one = single_character(key, &ch);
    // AltGr arrives as Ctrl and Alt together with the character it makes.
    if (ctrl && alt && one && !(modifiers & kMeta)) return typed_key(ch);
    if (alt || (modifiers & kMeta)) return {};
    if (one) {
        if (!ctrl) return typed_key(ch);
        return modifiers & kShift ? KeyCode{} : ctrl_key(ch);
    }
    if (ctrl && (modifiers & kShift)) return {};
    // Tab, which none of the programs reads, moves the focus on to the
    // screen's text and Shift-Tab back (a Tab's code is still Ctrl-I).
    if (key == "Tab") return {};
    for (const auto& [name, code] : kNamed)
        if (name == key) return code;
    return function_key(key);
}

std::vector<KeyCode> pasted_keys(std::string_view utf8, std::size_t limit) {
    std::vector<KeyCode> out;
    for (std::size_t i = 0; i < utf8.size() && out.size() < limit;) {
        char32_t ch = next_utf8(utf8, i);
        if (ch == '\r' || ch == '\n') {
            if (ch == '\r' && i < utf8.size() && utf8[i] == '\n') ++i;
            out.push_back(KeyCode::character(kEnter));
        } else if (ch == '\t') {
            out.push_back(KeyCode::character(kTab));
        } else if (KeyCode k = typed_key(ch); !k.empty()) {
            out.push_back(k);
        }
    }
    return out;
}

}  // namespace con::web
