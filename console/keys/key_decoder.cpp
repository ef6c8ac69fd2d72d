// The key decoder's state machine: plain bytes and UTF-8 characters, the
// parameters of a sequence up to its final byte (whose meaning is looked up
// in key_forms), and the strings and reports that are dropped whole.
#include "console/keys/key_decoder.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "console/keys/char_keys.h"
#include "console/screen/latin_letters.h"

namespace con {
namespace {

// OSC, DCS, SOS, PM and APC: ESC ] P X ^ _, or C1 9D 90 98 9E 9F.
bool string_start_7bit(std::uint8_t b) { return b == ']' || b == 'P' || b == 'X' || b == '^' || b == '_'; }
bool string_start_c1(std::uint32_t c) { return c == 0x9d || c == 0x90 || c == 0x98 || c == 0x9e || c == 0x9f; }

bool control(std::uint8_t b) { return b < 0x20 || b == 0x7f; }

}  // namespace

Time KeyDecoder::esc_wait_for(const char* escdelay) {
    if (escdelay == nullptr) return kEscWait;
    const char* end = escdelay + std::strlen(escdelay);
    unsigned long ms = 0;   // digits only: no sign, no blanks
    const auto [stop, err] = std::from_chars(escdelay, end, ms);
    if (stop == escdelay || stop != end) return kEscWait;
    if (err == std::errc::result_out_of_range) ms = kEscDelayMaxMs;
    return static_cast<Time>(std::clamp<unsigned long>(ms, kEscDelayMinMs, kEscDelayMaxMs)) * kUnitsPerMs;
}

void KeyDecoder::feed(std::string_view bytes, Time now, std::vector<KeyCode>& out, std::vector<bool>* pasted) {
    expire(now, out, pasted);
    pasted_ = pasted;
    for (char c : bytes) byte(static_cast<std::uint8_t>(c), out);
    pasted_ = nullptr;
    if (state_ != State::Ground || pasting_) since_ = now;
}

void KeyDecoder::expire(Time now, std::vector<KeyCode>& out, std::vector<bool>* pasted) {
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

void KeyDecoder::emit(std::vector<KeyCode>& out, KeyCode key) {
    out.push_back(key);
    if (pasted_) pasted_->push_back(pasting_);
    if (pasting_ && ++paste_keys_ >= kPasteKeys) pasting_ = false;
}

void KeyDecoder::start_string() {
    state_ = State::String;
    string_len_ = 0;
    string_utf8_ = 0;
    string_prev_ = 0;
}

// A byte inside a string: it ends at BEL or ST (ESC \ or C1 9C, not the
// same byte within a UTF-8 character), is cancelled by CAN or SUB, and an
// Esc followed by anything else ends it and starts a sequence.  No byte of
// it is ever a key.
void KeyDecoder::string_byte(std::uint8_t b, std::vector<KeyCode>& out) {
    if (state_ == State::StringEsc) {
        // ESC \ ends the string; another Esc begins what follows; any
        // other control ends it too and goes with it.
        state_ = b == 0x1b ? State::Esc : State::Ground;
        if (b != '\\' && !control(b)) {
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

void KeyDecoder::byte(std::uint8_t b, std::vector<KeyCode>& out) {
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
        } else if (control(b)) {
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
        if (!act(find_key_form(KeyForm::Intro::LinuxF, b, 0), out) && control(b)) ground(b, out);
        return;
    case State::Ss3:
        if ((b >= '0' && b <= '9') || b == ';') {
            param(b);   // old xterm: ESC O 5 P for Ctrl-F1
        } else if (b >= 0x40 && b <= 0x7e) {
            state_ = State::Ground;
            act(find_key_form(KeyForm::Intro::Ss3, b, 0), out);   // whatever the modifiers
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

void KeyDecoder::ground(std::uint8_t b, std::vector<KeyCode>& out) {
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
void KeyDecoder::c1_control(std::uint32_t c) {
    if (string_start_c1(c)) start_string();
    else if (c == 0x9b) start_params(State::Csi);
    else if (c == 0x8f) start_params(State::Ss3);
}

void KeyDecoder::utf8_done(std::vector<KeyCode>& out) {
    if (cp_ < utf8_min_) return;   // overlong form
    if (cp_ < 0xa0) {
        c1_control(cp_);
        return;
    }
    const KeyCode key = typed_key(cp_);
    if (!key.empty()) emit(out, key);
}

void KeyDecoder::start_params(State s) {
    state_ = s;
    seen_ = 0;
    first_ = -1;
    in_first_ = true;
    private_ = false;
}

void KeyDecoder::param(std::uint8_t b) {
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

// A byte that cannot be part of the sequence: the sequence is dropped and
// the byte taken on its own (it may be Esc starting the next key).
void KeyDecoder::abort_sequence(std::uint8_t b, std::vector<KeyCode>& out) {
    state_ = State::Ground;
    ground(b, out);
}

void KeyDecoder::csi_final(std::uint8_t b, std::vector<KeyCode>& out) {
    if (private_) return;
    // ESC [ 5 ~, ESC [ 5 ; 5 ~: the numbered form, whatever the modifiers.
    if (b == '~') {
        act(find_key_form(KeyForm::Intro::Csi, b, std::max(first_, 0)), out);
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
    act(find_key_form(KeyForm::Intro::Csi, b, 0), out);
}

bool KeyDecoder::act(const KeyForm* form, std::vector<KeyCode>& out) {
    if (!form) return false;
    switch (form->does) {
    case KeyForm::Does::Key: emit(out, form->key); break;
    case KeyForm::Does::PasteBegin:
        pasting_ = true;
        paste_keys_ = 0;
        break;
    case KeyForm::Does::PasteEnd: pasting_ = false; break;
    }
    return true;
}

}  // namespace con
