#include "console/windows/console_keys.h"

#include <array>
#include <utility>

#include "console/keys/char_keys.h"

namespace con::windows {
namespace {

// Virtual-key codes (winuser.h's VK_ names) of the PC's named keys.
const std::array<std::pair<std::uint16_t, KeyCode>, 14> kNamed{{
    {0x0D, KeyCode::character(kEnter)},  {0x1B, KeyCode::character(kEsc)},
    {0x08, KeyCode::character(kBackspace)}, {0x09, KeyCode::character(kTab)},
    {0x24, KeyCode::scan(scan::Home)},   {0x26, KeyCode::scan(scan::Up)},
    {0x21, KeyCode::scan(scan::PgUp)},   {0x25, KeyCode::scan(scan::Left)},
    {0x27, KeyCode::scan(scan::Right)},  {0x23, KeyCode::scan(scan::End)},
    {0x28, KeyCode::scan(scan::Down)},   {0x22, KeyCode::scan(scan::PgDn)},
    {0x2D, KeyCode::scan(scan::Ins)},    {0x2E, KeyCode::scan(scan::Del)},
}};
constexpr std::uint16_t kF1 = 0x70, kF10 = 0x79, kAltKey = 0x12;

}  // namespace

KeyCode console_key(const ConsoleKeyEvent& e) {
    const bool ctrl = e.modifiers & (kLeftCtrl | kRightCtrl);
    const bool alt = e.modifiers & (kLeftAlt | kRightAlt);
    // AltGr is Right Alt with Left Ctrl: a character typed with it is a
    // character, not a Ctrl or Alt combination.
    const bool alt_gr = (e.modifiers & kRightAlt) && (e.modifiers & kLeftCtrl);
    // Alt and the keypad's digits: the character comes as Alt is let go.
    if (!e.down) return e.virtual_key == kAltKey && e.ch != 0 ? typed_key(e.ch) : KeyCode{};
    if (e.virtual_key >= kF1 && e.virtual_key <= kF10) {
        if (alt || ctrl) return {};
        return KeyCode::scan(static_cast<std::uint8_t>(scan::F1 + (e.virtual_key - kF1)));
    }
    for (const auto& [vk, code] : kNamed) {
        if (vk != e.virtual_key) continue;
        if (alt && !alt_gr) return {};
        if (vk == 0x09 && (e.modifiers & kShiftKey)) return {};
        return code;
    }
    // A surrogate alone is half a character (SurrogateJoin makes them whole).
    if (e.ch >= 0xD800 && e.ch <= 0xDFFF) return {};
    if (alt_gr && e.ch >= 32) return typed_key(e.ch);
    if (alt) return {};
    if (ctrl) {
        // The console gives the control character for most letters; a
        // layout that does not still names the letter's key.
        if (e.ch >= 1 && e.ch <= 31) return ctrl_key(static_cast<char32_t>(e.ch + '@'));
        if (e.virtual_key >= 'A' && e.virtual_key <= 'Z') return ctrl_key(e.virtual_key);
        return {};
    }
    return e.ch >= 32 ? typed_key(e.ch) : KeyCode{};
}

char32_t SurrogateJoin::join(char16_t unit) {
    const char16_t high = high_;
    high_ = 0;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        high_ = unit;
        return 0;
    }
    if (unit >= 0xDC00 && unit <= 0xDFFF)
        return high != 0 ? 0x10000 + ((static_cast<char32_t>(high) - 0xD800) << 10) + (unit - 0xDC00) : 0;
    return unit;
}

}  // namespace con::windows
