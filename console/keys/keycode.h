#pragma once
#include <cstdint>

namespace con {

// A key as the programs see it: nothing, one character, or an extended key
// (NUL followed by its scan code).  A character typed beyond code page 437
// is a Char whose `code` is its code page 437 stand-in (base letter or ■),
// which is all a program that reads bytes sees, and whose `text` is the
// character itself (0 for every other key), for the replies that take it
// (read_text_line).
struct KeyCode {
    enum class Kind : std::uint8_t { None, Char, Extended };
    Kind kind = Kind::None;
    std::uint8_t code = 0;   // the character, or the scan code
    char32_t text = 0;       // a Char beyond code page 437: the character

    bool empty() const { return kind == Kind::None; }
    bool is_char() const { return kind == Kind::Char; }
    bool extended() const { return kind == Kind::Extended; }
    bool is(char c) const { return is_char() && code == static_cast<std::uint8_t>(c); }
    bool is_scan(std::uint8_t s) const { return extended() && code == s; }
    static constexpr KeyCode character(std::uint8_t c) { return {Kind::Char, c}; }
    static constexpr KeyCode scan(std::uint8_t s) { return {Kind::Extended, s}; }
    static constexpr KeyCode unicode(std::uint8_t fallback, char32_t c) { return {Kind::Char, fallback, c}; }
    bool operator==(const KeyCode&) const = default;
};

// Scan codes of the extended keys.
namespace scan {
inline constexpr std::uint8_t F1 = 59, F2 = 60, F3 = 61, F4 = 62, F5 = 63, F6 = 64,
                              F7 = 65, F8 = 66, F9 = 67, F10 = 68;
inline constexpr std::uint8_t Home = 71, Up = 72, PgUp = 73, Left = 75, Right = 77,
                              End = 79, Down = 80, PgDn = 81, Ins = 82, Del = 83;
}  // namespace scan

inline constexpr std::uint8_t kEnter = 13, kEsc = 27, kBackspace = 8, kTab = 9;

}  // namespace con
