#pragma once
// The type-ahead buffer: bytes oldest first, an extended key as 0 then its
// scan code.  It holds 15 keys, as the PC's did; a key typed while it is
// full is dropped, so a program never falls far behind its keyboard.  Text
// the terminal marks as pasted may fill it further, up to kPasteKeys.  A
// character beyond code page 437 is one key: its stand-in byte, with the
// character kept beside it for take_key (take_byte gives the byte alone);
// one whose stand-in is ■ is dropped unless the screen shows such
// characters (text_cells_shown), so the programs of the PC's look get no key for
// it, as before.
#include <cstdint>
#include <deque>

#include "console/keys/keycode.h"

namespace con {

class KeyBuffer {
public:
    static constexpr std::size_t kTypeAhead = 15;   // keys
    // The longest reply a prompt takes (255 characters) and its Enter.
    static constexpr std::size_t kPasteKeys = 256;

    // False when the key was dropped (the buffer full, or an empty key).
    bool push(KeyCode key, bool pasted = false);
    bool empty() const { return bytes_.empty(); }
    std::size_t keys() const;
    std::uint8_t take_byte();          // precondition: !empty()
    KeyCode take_key();                // one whole key, or empty
    void clear() { bytes_.clear(); }
    // Keys ever pressed, kept or dropped: a press during a wait ends it
    // even when the buffer had no room for the key.
    std::uint64_t presses() const { return presses_; }

private:
    struct Byte {
        std::uint8_t byte;
        char32_t text;   // a character beyond code page 437, else 0
    };
    std::deque<Byte> bytes_;
    std::uint64_t presses_ = 0;
};

}  // namespace con
