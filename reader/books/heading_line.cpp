// The heading rules of a text book: a Markdown heading, a numeral alone,
// or a keyword (Chapter, Book, Part, Letter, Volume) and its number.
#include <algorithm>
#include <string>

#include "reader/books/text_book.h"
#include "reader/books/words.h"

namespace vermo::books {

namespace {

// A roman numeral by the usual rules (at most three of a letter in a row,
// the subtractive pairs IV IX XL XC CD CM), in one letter case.
bool is_roman(std::string_view s, bool capitals_only) {
    if (s.empty() || s.size() > 15) return false;
    std::string up;
    const bool all_lower = std::all_of(s.begin(), s.end(), [](char c) { return c >= 'a' && c <= 'z'; });
    if (capitals_only && all_lower) return false;
    for (char c : s) {
        if (all_lower) c = static_cast<char>(c - 32);
        up += c;
    }
    auto value = [](char c) {
        switch (c) {
        case 'I': return 1;
        case 'V': return 5;
        case 'X': return 10;
        case 'L': return 50;
        case 'C': return 100;
        case 'D': return 500;
        case 'M': return 1000;
        default: return 0;
        }
    };
    // Parsed from the left by place: thousands, hundreds, tens, units.
    std::size_t at = 0;
    const char* places[] = {"M??", "CDM", "XLC", "IVX"};   // one, five, ten of each place
    for (const char* p : places) {
        const char one = p[0], five = p[1], ten = p[2];
        if (at < up.size() && one == 'M') {
            int n = 0;
            while (at < up.size() && up[at] == 'M' && n < 3) ++at, ++n;
            continue;
        }
        if (at + 1 < up.size() && up[at] == one && (up[at + 1] == five || up[at + 1] == ten)) {
            at += 2;
            continue;
        }
        if (at < up.size() && up[at] == five) ++at;
        int n = 0;
        while (at < up.size() && up[at] == one && n < 3) ++at, ++n;
    }
    for (char c : up)
        if (value(c) == 0) return false;
    return at == up.size();
}

bool is_arabic(std::string_view s, std::size_t max_digits) {
    return !s.empty() && s.size() <= max_digits && std::all_of(s.begin(), s.end(), is_digit);
}

bool is_number_word(std::string_view w) {
    return one_of(w, {"one",     "two",       "three",      "four",      "five",      "six",       "seven",
                      "eight",   "nine",      "ten",        "eleven",    "twelve",    "thirteen",  "fourteen",
                      "fifteen", "sixteen",   "seventeen",  "eighteen",  "nineteen",  "twenty",    "thirty",
                      "forty",   "fifty",     "sixty",      "seventy",   "eighty",    "ninety",    "hundred",
                      "first",   "second",    "third",      "fourth",    "fifth",     "sixth",     "seventh",
                      "eighth",  "ninth",     "tenth",      "eleventh",  "twelfth",   "thirteenth", "fourteenth",
                      "fifteenth", "sixteenth", "seventeenth", "eighteenth", "nineteenth", "twentieth",
                      "thirtieth", "fortieth", "fiftieth",  "last",      "final"});
}

// A number in words: number words joined by '-' ("Twenty-One").
bool is_number_in_words(std::string_view s) {
    if (s.empty()) return false;
    std::size_t at = 0;
    while (at <= s.size()) {
        std::size_t dash = s.find('-', at);
        if (dash == std::string_view::npos) dash = s.size();
        if (!is_number_word(s.substr(at, dash - at))) return false;
        at = dash + 1;
    }
    return true;
}

// The next word of `s` from `at`: letters, digits and '-'.
std::string_view word_at(std::string_view s, std::size_t at) {
    std::size_t end = at;
    while (end < s.size() && (is_letter(s[end]) || is_digit(s[end]) || s[end] == '-')) ++end;
    return s.substr(at, end - at);
}

std::size_t skip_blanks(std::string_view s, std::size_t at) {
    while (at < s.size() && (s[at] == ' ' || s[at] == '\t')) ++at;
    return at;
}

}  // namespace

HeadingLine heading_line(std::string_view line) {
    line = trim(line);
    if (line.empty() || line.size() > 80) return {};
    if (line[0] == '#') {
        std::size_t n = 0;
        while (n < line.size() && line[n] == '#') ++n;
        if (n > 6 || n >= line.size() || (line[n] != ' ' && line[n] != '\t')) return {};
        std::string_view text = trim(line.substr(n));
        while (!text.empty() && text.back() == '#') text.remove_suffix(1);   // a closing run of '#'
        text = trim(text);
        if (text.empty()) return {};
        return {HeadingForm::markdown, text};
    }
    // A numeral alone, a full stop allowed after it.
    std::string_view bare = line.back() == '.' ? line.substr(0, line.size() - 1) : line;
    if (is_roman(bare, true) || is_arabic(bare, 4)) return {HeadingForm::numeral, line};

    const std::string_view keyword = word_at(line, 0);
    if (!one_of(keyword, {"chapter", "book", "part", "letter", "volume"})) return {};
    std::size_t at = skip_blanks(line, keyword.size());
    if (at == keyword.size()) return {};   // no blank after the keyword
    std::string_view number = word_at(line, at);
    if (same_word(number, "the")) {
        at = skip_blanks(line, at + number.size());
        number = word_at(line, at);
        if (!is_number_in_words(number)) return {};
    } else if (!is_arabic(number, 6) && !is_roman(number, false) && !is_number_in_words(number)) {
        return {};
    }
    at += number.size();
    if (at == line.size()) return {HeadingForm::keyword, line};
    const char after = line[at];
    if (after == '.' || after == ':' || after == ',' || after == ';' || after == '-' || after == ')' ||
        static_cast<unsigned char>(after) >= 0x80)   // a dash of today
        return {HeadingForm::keyword, line};
    if (after != ' ' && after != '\t') return {};
    // Words after a blank: a title in capitals or begun with one, not the
    // next words of a sentence ("Part one of the plan ...").
    const std::size_t next = skip_blanks(line, at);
    if (next < line.size() && line[next] >= 'a' && line[next] <= 'z') return {};
    return {HeadingForm::keyword, line};
}

}  // namespace vermo::books
