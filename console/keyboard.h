#pragma once
// The type-ahead buffer: bytes oldest first, an extended key as 0 then its
// scan code.  Bounded only as a guard against a runaway input stream.
#include <cstdint>
#include <deque>

#include "keycode.h"

namespace con {

class KeyBuffer {
public:
    static constexpr std::size_t kCapacity = 4096;   // bytes

    bool push(KeyCode key);            // false when the buffer was full
    bool empty() const { return bytes_.empty(); }
    std::size_t keys() const;
    std::uint8_t take_byte();          // precondition: !empty()
    KeyCode take_key();                // one whole key, or empty
    void clear() { bytes_.clear(); }
    std::uint64_t presses() const { return presses_; }   // keys ever pushed

private:
    std::deque<std::uint8_t> bytes_;
    std::uint64_t presses_ = 0;
};

}  // namespace con
