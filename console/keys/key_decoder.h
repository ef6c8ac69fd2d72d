#pragma once
// Turns the bytes a terminal sends into the PC's key codes.  Pure: bytes and
// the time they were read go in, KeyCodes come out, so it is tested by
// tables.  Every common form of a key is accepted (xterm, VT220, rxvt, the
// Linux console, SS3 and CSI, with or without modifiers); a sequence that
// names no PC key is dropped whole instead of leaking into the program as
// stray characters, and so are the strings a terminal may send (OSC, DCS,
// APC, PM, SOS, in their 7-bit and 8-bit forms) and X10 mouse reports.  A
// lone Esc is only known once nothing has followed it for the Esc wait
// (kEscWait, or ESCDELAY's milliseconds as curses programs take them).  Keys
// between the bracketed-paste marks are flagged as pasted.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "console/keys/key_buffer.h"
#include "console/keys/keycode.h"
#include "console/clock/time.h"
#include "console/screen/latin_letters.h"

namespace con {

class KeyDecoder {
public:
    static constexpr Time kEscWait = 25 * kUnitsPerMs;
    // ESCDELAY is kept within these: a shorter wait splits the keys of any
    // link, a longer one makes Esc itself feel dead.
    static constexpr long kEscDelayMinMs = 5, kEscDelayMaxMs = 1000;
    // A string or a mouse report left unfinished for this long is over: the
    // bytes after it are keys again.
    static constexpr Time kStringWait = 500 * kUnitsPerMs;
    // A string is dropped up to its end, but no further than this many bytes.
    static constexpr int kStringMax = 4096;
    // A paste ends after this many keys, or when its closing mark is missing
    // for kStringWait.
    static constexpr int kPasteKeys = static_cast<int>(KeyBuffer::kPasteKeys);

    // The Esc wait that ESCDELAY (milliseconds; null when unset) asks for:
    // kEscWait when it is not a number, else bounded to the range above.
    static Time esc_wait_for(const char* escdelay) {
        if (escdelay == nullptr) return kEscWait;
        const char* end = escdelay + std::strlen(escdelay);
        unsigned long ms = 0;   // digits only: no sign, no blanks
        const auto [stop, err] = std::from_chars(escdelay, end, ms);
        if (stop == escdelay || stop != end) return kEscWait;
        if (err == std::errc::result_out_of_range) ms = kEscDelayMaxMs;
        return static_cast<Time>(std::clamp<unsigned long>(ms, kEscDelayMinMs, kEscDelayMaxMs)) * kUnitsPerMs;
    }
    void set_esc_wait(Time wait) { esc_wait_ = wait; }

    // Bytes read at `now`; decoded keys are appended to `out`.
    void feed(std::string_view bytes, Time now, std::vector<KeyCode>& out) { feed(bytes, now, out, nullptr); }
    // The same; for each key appended, `pasted` gets whether it came
    // within a bracketed paste.
    void feed(std::string_view bytes, Time now, std::vector<KeyCode>& out, std::vector<bool>* pasted) {
        expire(now, out, pasted);
        pasted_ = pasted;
        for (char c : bytes) byte(static_cast<std::uint8_t>(c), out);
        pasted_ = nullptr;
        if (state_ != State::Ground || pasting_) since_ = now;
    }

    // Settles what the Esc rule decides once the Esc wait has passed with no
    // byte: a lone Esc becomes the Esc key, a cut-off sequence is dropped.
    // Strings, mouse reports and pastes left open end after kStringWait.
    void expire(Time now, std::vector<KeyCode>& out, std::vector<bool>* pasted = nullptr) {
        if (pasting_ && now >= since_ + kStringWait) pasting_ = false;
        if (state_ == State::Ground) return;
        if (now < since_ + (in_string() ? kStringWait : esc_wait_)) return;
        if (state_ == State::Esc) {
            pasted_ = pasted;
            emit(out, KeyCode::character(kEsc));
            pasted_ = nullptr;
        }
        state_ = State::Ground;
    }

    // When expire() will next give a key or drop a cut-off sequence, or
    // nullopt when nothing is pending.  An open string or paste needs no
    // wake-up: it is settled when the next bytes come.
    std::optional<Time> deadline() const {
        if (state_ == State::Ground || in_string()) return std::nullopt;
        return since_ + esc_wait_;
    }

private:
    enum class State { Ground, Esc, Csi, CsiBracket, Ss3, Utf8, String, StringEsc, Mouse };

    bool in_string() const {
        return state_ == State::String || state_ == State::StringEsc || state_ == State::Mouse;
    }

    void emit(std::vector<KeyCode>& out, KeyCode key) {
        out.push_back(key);
        if (pasted_) pasted_->push_back(pasting_);
        if (pasting_ && ++paste_keys_ >= kPasteKeys) pasting_ = false;
    }

    // OSC, DCS, SOS, PM and APC: ESC ] P X ^ _, or C1 9D 90 98 9E 9F.
    static bool string_start_7bit(std::uint8_t b) {
        return b == ']' || b == 'P' || b == 'X' || b == '^' || b == '_';
    }
    static bool string_start_c1(std::uint32_t c) {
        return c == 0x9d || c == 0x90 || c == 0x98 || c == 0x9e || c == 0x9f;
    }

    void start_string() {
        state_ = State::String;
        string_len_ = 0;
        string_utf8_ = 0;
        string_prev_ = 0;
    }

    // A byte inside a string: it ends at BEL or ST (ESC \ or C1 9C, not
    // the same byte within a UTF-8 character), is cancelled by CAN or SUB,
    // and an Esc followed by anything else ends it and starts a sequence.
    // No byte of it is ever a key.
    void string_byte(std::uint8_t b, std::vector<KeyCode>& out) {
        if (state_ == State::StringEsc) {
            // ESC \ ends the string; another Esc begins what follows; any
            // other control ends it too and goes with it.
            state_ = b == 0x1b ? State::Esc : State::Ground;
            if (b != '\\' && b >= 0x20 && b != 0x7f) {
                state_ = State::Esc;
                byte(b, out);
            }
            return;
        }
        const std::uint8_t prev = string_prev_;
        string_prev_ = b;
        // ST as a byte of its own, or as the UTF-8 character U+009C.
        const bool st = b == 0x9c && (string_utf8_ == 0 || prev == 0xc2);
        // An Esc may begin the terminator, so it is looked at before the
        // string's length: a string of kStringMax bytes still ends at ESC \.
        if (b == 0x07 || b == 0x18 || b == 0x1a || st) {
            state_ = State::Ground;
        } else if (b == 0x1b) {
            state_ = State::StringEsc;
        } else if (++string_len_ > kStringMax) {
            state_ = State::Ground;
        } else if (string_utf8_ > 0 && (b & 0xc0) == 0x80) {
            --string_utf8_;
        } else {
            string_utf8_ = b >= 0xf0 && b <= 0xf4 ? 3 : b >= 0xe0 && b <= 0xef ? 2 : b >= 0xc2 && b <= 0xdf ? 1 : 0;
        }
    }

    void byte(std::uint8_t b, std::vector<KeyCode>& out) {
        switch (state_) {
        case State::Ground: ground(b, out); return;
        case State::String:
        case State::StringEsc: string_byte(b, out); return;
        case State::Mouse:
            if (--mouse_left_ == 0) state_ = State::Ground;
            return;
        case State::Esc:
            if (b == '[') {
                start_params(State::Csi);
            } else if (b == 'O') {
                start_params(State::Ss3);
            } else if (string_start_7bit(b)) {
                start_string();
            } else if (b == 0x1b) {
                // Esc pressed twice: the first is a key of its own.
                emit(out, KeyCode::character(kEsc));
            } else if (b < 0x20 || b == 0x7f) {
                // A control byte cuts the sequence short: Esc, then that key.
                emit(out, KeyCode::character(kEsc));
                state_ = State::Ground;
                ground(b, out);
            } else {
                state_ = State::Ground;   // Alt plus a key: no PC key of ours
            }
            return;
        case State::Csi:
            if (seen_ == 0 && b == '[') {
                state_ = State::CsiBracket;   // Linux console F1-F5
                return;
            }
            if (b >= 0x30 && b <= 0x3f) {
                param(b);
            } else if (b >= 0x20 && b <= 0x2f) {
                ++seen_;
                private_ = true;              // intermediates: none of ours
            } else if (b >= 0x40 && b <= 0x7e) {
                state_ = State::Ground;
                csi_final(b, out);
            } else {
                abort_sequence(b, out);
            }
            return;
        case State::CsiBracket:
            state_ = State::Ground;
            if (b >= 'A' && b <= 'E') {
                emit(out, KeyCode::scan(static_cast<std::uint8_t>(scan::F1 + (b - 'A'))));
            } else if (b < 0x20 || b == 0x7f) {
                ground(b, out);
            }
            return;
        case State::Ss3:
            if ((b >= '0' && b <= '9') || b == ';') {
                param(b);   // old xterm: ESC O 5 P for Ctrl-F1
            } else if (b >= 0x40 && b <= 0x7e) {
                state_ = State::Ground;
                ss3_final(b, out);
            } else {
                abort_sequence(b, out);
            }
            return;
        case State::Utf8:
            if ((b & 0xc0) != 0x80) {
                state_ = State::Ground;   // a broken character is dropped
                ground(b, out);
                return;
            }
            cp_ = (cp_ << 6) | (b & 0x3f);
            if (--utf8_left_ == 0) {
                state_ = State::Ground;
                utf8_done(out);
            }
            return;
        }
    }

    void ground(std::uint8_t b, std::vector<KeyCode>& out) {
        if (b == 0x1b) {
            state_ = State::Esc;
        } else if (b == '\r' || b == '\n') {
            emit(out, KeyCode::character(kEnter));
        } else if (b == 0x7f || b == 0x08) {
            emit(out, KeyCode::character(kBackspace));
        } else if (b == 0) {
            // Ctrl-Space: no key of ours, and a NUL would start an extended key.
        } else if (b < 0x80) {
            emit(out, KeyCode::character(b));
        } else if (b < 0xa0) {
            c1_control(b);
        } else if (b >= 0xc2 && b <= 0xf4) {
            state_ = State::Utf8;
            utf8_left_ = b >= 0xf0 ? 3 : b >= 0xe0 ? 2 : 1;
            utf8_min_ = utf8_left_ == 3 ? 0x10000 : utf8_left_ == 2 ? 0x800 : 0x80;
            cp_ = b & (0x3f >> utf8_left_);
        }
        // Other high bytes are no start of a character: dropped.
    }

    // An 8-bit control, as a byte of its own or as a UTF-8 character: the
    // introducers of strings and sequences act as their 7-bit forms do.
    void c1_control(std::uint32_t c) {
        if (string_start_c1(c)) start_string();
        else if (c == 0x9b) start_params(State::Csi);
        else if (c == 0x8f) start_params(State::Ss3);
    }

    void utf8_done(std::vector<KeyCode>& out) {
        if (cp_ < utf8_min_) return;   // overlong form
        if (cp_ < 0xa0) {
            c1_control(cp_);
            return;
        }
        const int code = cp437_for_typed(cp_);
        if (code >= 0) emit(out, KeyCode::character(static_cast<std::uint8_t>(code)));
    }

    void start_params(State s) {
        state_ = s;
        seen_ = 0;
        first_ = -1;
        in_first_ = true;
        private_ = false;
    }

    void param(std::uint8_t b) {
        ++seen_;
        if (b >= '0' && b <= '9') {
            if (in_first_) first_ = std::min(9999, std::max(first_, 0) * 10 + (b - '0'));
        } else if (b == ';') {
            if (in_first_ && first_ < 0) first_ = 1;   // an empty parameter is 1
            in_first_ = false;
        } else {
            private_ = true;   // '<', '=', '>', '?', ':': reports, not keys
        }
    }

    // A byte that cannot be part of the sequence: the sequence is dropped
    // and the byte taken on its own (it may be Esc starting the next key).
    void abort_sequence(std::uint8_t b, std::vector<KeyCode>& out) {
        state_ = State::Ground;
        ground(b, out);
    }

    void push_scan(std::vector<KeyCode>& out, std::uint8_t s) { emit(out, KeyCode::scan(s)); }

    // Keys named by the final byte alone (arrows, Home, End, F1-F4).
    bool letter_key(std::uint8_t b, std::vector<KeyCode>& out) {
        switch (b) {
        case 'A': push_scan(out, scan::Up); return true;
        case 'B': push_scan(out, scan::Down); return true;
        case 'C': push_scan(out, scan::Right); return true;
        case 'D': push_scan(out, scan::Left); return true;
        case 'H': push_scan(out, scan::Home); return true;
        case 'F': push_scan(out, scan::End); return true;
        case 'P': push_scan(out, scan::F1); return true;
        case 'Q': push_scan(out, scan::F2); return true;
        case 'R': push_scan(out, scan::F3); return true;
        case 'S': push_scan(out, scan::F4); return true;
        default: return false;
        }
    }

    void csi_final(std::uint8_t b, std::vector<KeyCode>& out) {
        if (private_) return;
        if (b == '~') {
            int n = first_ < 0 ? 0 : first_;
            std::uint8_t s = 0;
            switch (n) {
            case 1: case 7: s = scan::Home; break;
            case 2: s = scan::Ins; break;
            case 3: s = scan::Del; break;
            case 4: case 8: s = scan::End; break;
            case 5: s = scan::PgUp; break;
            case 6: s = scan::PgDn; break;
            case 11: case 12: case 13: case 14: case 15:
                s = static_cast<std::uint8_t>(scan::F1 + (n - 11));
                break;
            case 17: case 18: case 19: case 20: case 21:
                s = static_cast<std::uint8_t>(scan::F6 + (n - 17));
                break;
            case 200:   // the marks around pasted text
                pasting_ = true;
                paste_keys_ = 0;
                break;
            case 201: pasting_ = false; break;
            default: break;   // F11, F12...: nothing of ours
            }
            if (s) push_scan(out, s);
            return;
        }
        // ESC [ M and three bytes: a mouse report in the X10 form.
        if (b == 'M' && seen_ == 0) {
            state_ = State::Mouse;
            mouse_left_ = 3;
            return;
        }
        // ESC [ A, ESC [ 1 ; 5 A: the key, whatever the modifiers.  A first
        // parameter other than 1 is not a key (a cursor report ESC [ 24 ; 80 R).
        if (first_ > 1) return;
        letter_key(b, out);
    }

    void ss3_final(std::uint8_t b, std::vector<KeyCode>& out) {
        if (letter_key(b, out)) return;
        if (b == 'M') emit(out, KeyCode::character(kEnter));   // keypad Enter
    }

    State state_ = State::Ground;
    Time since_ = 0;            // when the pending sequence's last byte came
    Time esc_wait_ = kEscWait;  // how long a lone Esc waits for what may follow
    int seen_ = 0;              // parameter bytes of the sequence so far
    int first_ = -1;            // its first numeric parameter, -1 when none
    bool in_first_ = true;
    bool private_ = false;      // a form no PC key uses
    int utf8_left_ = 0;
    char32_t utf8_min_ = 0;     // the least code point of the form begun
    char32_t cp_ = 0;
    int string_len_ = 0;        // bytes of the string so far
    int string_utf8_ = 0;       // continuation bytes due within the string
    std::uint8_t string_prev_ = 0;   // the string's byte before this one
    int mouse_left_ = 0;        // bytes of the mouse report still to come
    bool pasting_ = false;      // between the paste marks
    int paste_keys_ = 0;        // keys of the paste so far
    std::vector<bool>* pasted_ = nullptr;   // during feed(): the flags asked for
};

}  // namespace con
