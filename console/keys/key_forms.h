#pragma once
// The escape sequences a terminal sends for the PC's keys, a row per form:
// how the sequence begins, its final byte, the number before a '~', and
// the key it gives (or the paste mark it is).  KeyDecoder looks every
// sequence up here; the tests and the fuzz target spell their sequences
// from the same rows.  A new form of a key is one row more.
//
// A row stands for all the spellings of its form: the introducer as
// ESC and a letter, as its 8-bit control, or as that control's UTF-8
// character; a letter form with parameters (ESC [ 1 ; 5 A), a numbered
// form with a second one (ESC [ 5 ; 5 ~), an SS3 form with digits before
// its letter (ESC O 5 P): modifiers, which no PC key tells apart.
#include <cstdint>
#include <span>
#include <string>

#include "console/keys/keycode.h"

namespace con {

struct KeyForm {
    // ESC [ (CSI, 9B), ESC O (SS3, 8F), ESC [ [ (the Linux console's F1-F5).
    enum class Intro : std::uint8_t { Csi, Ss3, LinuxF };
    enum class Does : std::uint8_t { Key, PasteBegin, PasteEnd };

    Intro intro;
    std::uint8_t final;     // the sequence's last byte
    std::uint16_t number;   // before a final '~': the form's number; else 0
    KeyCode key;            // the PC key, when the form is one
    Does does = Does::Key;
};

// Every form, in no order that matters: no two rows share their intro,
// final and number.
std::span<const KeyForm> key_forms();

// The row for a sequence (its number 0 but before '~'), or null.
const KeyForm* find_key_form(KeyForm::Intro intro, std::uint8_t final, int number);

// How a sequence's introducer is sent: ESC and a letter, the 8-bit control
// alone, or that control as a UTF-8 character.
enum class IntroBytes : std::uint8_t { Esc, C1, Utf8 };

// The bytes of a form; `modifier` (xterm's 2-16, 0 for none) goes where
// the form carries one (a Linux console form and a paste mark carry none).
std::string key_form_bytes(const KeyForm& form, IntroBytes intro, int modifier = 0);

}  // namespace con
