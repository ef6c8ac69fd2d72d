#pragma once
// Turns the bytes a terminal sends into the PC's key codes.  Pure: bytes and
// the time they were read go in, KeyCodes come out, so it is tested by
// tables.  Every common form of a key is accepted (xterm, VT220, rxvt, the
// Linux console, SS3 and CSI, with or without modifiers: the rows of
// key_forms.h); a sequence that names no PC key is dropped whole instead
// of leaking into the program as stray characters, and so are the strings
// a terminal may send (OSC, DCS, APC, PM, SOS, in their 7-bit and 8-bit
// forms) and X10 mouse reports.  A lone Esc is only known once nothing has
// followed it for the Esc wait (kEscWait, or ESCDELAY's milliseconds as
// curses programs take them).  Keys between the bracketed-paste marks are
// flagged as pasted.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "console/clock/time.h"
#include "console/keys/key_buffer.h"
#include "console/keys/key_forms.h"
#include "console/keys/keycode.h"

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
    static Time esc_wait_for(const char* escdelay);
    void set_esc_wait(Time wait) { esc_wait_ = wait; }

    // Bytes read at `now`; decoded keys are appended to `out`.
    void feed(std::string_view bytes, Time now, std::vector<KeyCode>& out) { feed(bytes, now, out, nullptr); }
    // The same; for each key appended, `pasted` gets whether it came
    // within a bracketed paste.
    void feed(std::string_view bytes, Time now, std::vector<KeyCode>& out, std::vector<bool>* pasted);

    // Settles what the Esc rule decides once the Esc wait has passed with no
    // byte: a lone Esc becomes the Esc key, a cut-off sequence is dropped.
    // Strings, mouse reports and pastes left open end after kStringWait.
    void expire(Time now, std::vector<KeyCode>& out, std::vector<bool>* pasted = nullptr);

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

    void emit(std::vector<KeyCode>& out, KeyCode key);
    void byte(std::uint8_t b, std::vector<KeyCode>& out);
    void ground(std::uint8_t b, std::vector<KeyCode>& out);
    void c1_control(std::uint32_t c);
    void utf8_done(std::vector<KeyCode>& out);
    void start_string();
    void string_byte(std::uint8_t b, std::vector<KeyCode>& out);
    void start_params(State s);
    void param(std::uint8_t b);
    void abort_sequence(std::uint8_t b, std::vector<KeyCode>& out);
    void csi_final(std::uint8_t b, std::vector<KeyCode>& out);
    // What a sequence found in the table does; false when there is none.
    bool act(const KeyForm* form, std::vector<KeyCode>& out);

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
