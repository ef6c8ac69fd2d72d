// The key script of the virtual platform: the words of a script turned
// into keys to type, holds and snapshots.
#include "console/virtual/key_script.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "console/keys/char_keys.h"
#include "console/screen/cp437.h"
#include "console/screen/latin_letters.h"

namespace con {
namespace {

// The table is built once, at the first call, and shared by reference afterwards. Lookup is by
// exact text, so case counts: "Enter" is found and "enter" is not.
const std::map<std::string, KeyCode>& named_keys() {
    static const std::map<std::string, KeyCode> keys = [] {
        std::map<std::string, KeyCode> m = {
            {"Enter", KeyCode::character(kEnter)}, {"Esc", KeyCode::character(kEsc)},
            {"Space", KeyCode::character(' ')},    {"Tab", KeyCode::character(kTab)},
            {"Backspace", KeyCode::character(kBackspace)},
            {"Up", KeyCode::scan(scan::Up)},       {"Down", KeyCode::scan(scan::Down)},
            {"Left", KeyCode::scan(scan::Left)},   {"Right", KeyCode::scan(scan::Right)},
            {"Home", KeyCode::scan(scan::Home)},   {"End", KeyCode::scan(scan::End)},
            {"PgUp", KeyCode::scan(scan::PgUp)},   {"PgDn", KeyCode::scan(scan::PgDn)},
            {"Ins", KeyCode::scan(scan::Ins)},     {"Del", KeyCode::scan(scan::Del)},
        };
        // Relies on the scan codes of F1 to F10 being consecutive: F10 becomes scan::F1 + 9.
        for (int n = 1; n <= 10; ++n)
            m["F" + std::to_string(n)] = KeyCode::scan(static_cast<std::uint8_t>(scan::F1 + n - 1));
        // A control character is its letter's place in the alphabet: Ctrl-C is 'C' - 'A' + 1 = 3,
        // and Ctrl-Z is 26.
        for (char c = 'A'; c <= 'Z'; ++c)
            m[std::string("Ctrl-") + c] = KeyCode::character(static_cast<std::uint8_t>(c - 'A' + 1));
        return m;
    }();
    return keys;
}

// Digits only, so a sign, a space or an empty string fails. The limit of nine digits keeps
// std::stol from overflowing, and so from throwing, even where long has 32 bits. A number above
// max is still stored in *out, so callers may use it only after true.
bool parse_number(const std::string& s, long max, long* out) {
    if (s.empty() || s.size() > 9 || !std::all_of(s.begin(), s.end(), ::isdigit)) return false;
    *out = std::stol(s);
    return *out <= max;
}

// One key token (not a quoted text): a named key or Byte-N.
bool parse_key(const std::string& tok, KeyCode* key) {
    auto it = named_keys().find(tok);
    if (it != named_keys().end()) {
        *key = it->second;
        return true;
    }
    long n;
    // rfind from position 0 tests the prefix alone. "Byte-65" leaves "65" to parse, and the
    // maximum of 255 keeps the cast below from losing bits.
    if (tok.rfind("Byte-", 0) == 0 && parse_number(tok.substr(5), 255, &n)) {
        *key = KeyCode::character(static_cast<std::uint8_t>(n));
        return true;
    }
    return false;
}

// Splits a script into words; a quoted text is one word with its quotes.
bool split_words(const std::string& s, std::vector<std::string>* words, std::string* error) {
    std::size_t i = 0;
    while (i < s.size()) {
        // The cast matters: UTF-8 bytes can be negative as plain char, which isspace does not
        // accept.
        if (std::isspace(static_cast<unsigned char>(s[i]))) {
            ++i;
            continue;
        }
        std::string w;
        if (s[i] == '"') {
            w += s[i++];
            bool closed = false;
            while (i < s.size()) {
                char c = s[i++];
                // The backslash stays in the word so that an escaped quote is not taken for the
                // closing one; text_keys drops it later. "a\"b" is kept whole here and ends as
                // three keys: a, the quote, b.
                if (c == '\\' && i < s.size() && (s[i] == '"' || s[i] == '\\')) {
                    w += '\\';
                    w += s[i++];
                } else if (c == '"') {
                    closed = true;
                    break;
                } else {
                    w += c;
                }
            }
            if (!closed) {
                *error = "unterminated text in key script: " + w;
                return false;
            }
            w += '"';
        } else {
            while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i]))) w += s[i++];
        }
        words->push_back(w);
    }
    return true;
}

// The keys of a quoted text word, UTF-8 characters typed as their CP437
// code, and those the code page lacks as the terminal types them
// (typed_key: the character whole, with its stand-in byte).
bool text_keys(const std::string& w, std::vector<KeyCode>* keys, std::string* error) {
    std::string body = w.substr(1, w.size() - 2);
    for (std::size_t i = 0; i < body.size();) {
        if (body[i] == '\\') ++i;   // \" and \\ only: split_words kept them so
        // next_utf8 moves i past the character it reads, which is why the loop header has no step.
        char32_t c = next_utf8(body, i);
        const int code = unicode_to_cp437(c);
        const KeyCode key = code > 0 ? KeyCode::character(static_cast<std::uint8_t>(code)) : typed_key(c);
        if (key.empty()) {
            *error = "character with no key in key script: " + w;
            return false;
        }
        keys->push_back(key);
    }
    return true;
}

}  // namespace

// Words are split before any is interpreted, so an unterminated text is reported ahead of an
// unknown token. The first failure fills *error and discards all tokens. For example, Up burst{
// "ab" Enter } +50 shot gives four tokens: Up, one holding a, b and Enter, a hold, and a snapshot.
std::optional<std::vector<ScriptToken>> parse_key_script(const std::string& script,
                                                         std::string* error) {
    std::vector<std::string> words;
    if (!split_words(script, &words, error)) return std::nullopt;
    std::vector<ScriptToken> tokens;
    ScriptToken* burst = nullptr;
    for (const std::string& w : words) {
        if (w == "burst{") {
            if (burst) {
                *error = "nested burst{ in key script";
                return std::nullopt;
            }
            tokens.push_back({});
            // This pointer into the vector stays valid only while nothing is added to tokens.
            // Until the closing brace, keys go into the burst itself, and a nested burst, a shot
            // or a hold is an error.
            burst = &tokens.back();
            continue;
        }
        // A brace with no burst open falls through and is reported as an unknown token.
        if (w == "}" && burst) {
            burst = nullptr;
            continue;
        }
        std::vector<KeyCode> keys;
        KeyCode key;
        long ms;
        if (w.front() == '"' && w.size() >= 2) {
            if (!text_keys(w, &keys, error)) return std::nullopt;
        } else if (parse_key(w, &key)) {
            keys.push_back(key);
        } else if (!burst && w == "shot") {
            tokens.push_back({ScriptToken::Kind::Shot, {}, 0});
            continue;
        } else if (!burst && w[0] == '+' && parse_number(w.substr(1), 100'000'000, &ms)) {
            tokens.push_back({ScriptToken::Kind::Hold, {}, ms_to_units(static_cast<std::uint64_t>(ms))});
            continue;
        } else {
            *error = "unknown token in key script: " + w;
            return std::nullopt;
        }
        if (burst) {
            burst->keys.insert(burst->keys.end(), keys.begin(), keys.end());
        } else {
            // Outside a burst each key gets its own token, so "ab" makes two and an empty text
            // makes none.
            for (KeyCode k : keys) tokens.push_back({ScriptToken::Kind::Keys, {k}, 0});
        }
    }
    if (burst) {
        *error = "burst{ without } in key script";
        return std::nullopt;
    }
    return tokens;
}


}  // namespace con
