/*
 * Compares bytes without a locale, so a byte outside ASCII matches only itself; same_word is the
 * base on which starts_with_word and one_of are built.
 */
#pragma once
// Words as the text books' rules compare them: ASCII letters in either
// case.
#include <initializer_list>
#include <string_view>

namespace vermo::books {

inline char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }
inline bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

inline bool same_word(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

// No word end is looked for after the prefix: "by " needs its blank, or "bygone" would match too.
inline bool starts_with_word(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && same_word(s.substr(0, prefix.size()), prefix);
}

inline bool one_of(std::string_view word, std::initializer_list<std::string_view> words) {
    for (std::string_view w : words)
        if (same_word(word, w)) return true;
    return false;
}

}  // namespace vermo::books
