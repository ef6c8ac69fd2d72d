#include "console/keys/key_buffer.h"

#include "console/screen/unicode_text.h"
#include "console/screen/utf8_text.h"

namespace con {

bool KeyBuffer::push(KeyCode key, bool pasted) {
    if (key.empty()) return false;
    // A character with no glyph of its own (a letter of another script)
    // is a key only where the screen shows such characters: elsewhere, as
    // on the PC, it is no key at all.
    if (key.text != 0 && key.code == kNoGlyph && !text_cells_shown()) return false;
    ++presses_;
    if (keys() >= (pasted ? kPasteKeys : kTypeAhead)) return false;
    if (key.extended()) bytes_.push_back({0, 0});
    bytes_.push_back({key.code, key.extended() ? char32_t{0} : key.text});
    return true;
}

std::size_t KeyBuffer::keys() const {
    std::size_t n = 0;
    for (std::size_t i = 0; i < bytes_.size(); ++i, ++n)
        if (bytes_[i].byte == 0 && bytes_[i].text == 0 && i + 1 < bytes_.size()) ++i;
    return n;
}

std::uint8_t KeyBuffer::take_byte() {
    std::uint8_t b = bytes_.front().byte;
    bytes_.pop_front();
    return b;
}

KeyCode KeyBuffer::take_key() {
    if (bytes_.empty()) return {};
    const Byte b = bytes_.front();
    bytes_.pop_front();
    if (b.text != 0) return KeyCode::unicode(b.byte, b.text);
    if (b.byte == 0 && !bytes_.empty()) return KeyCode::scan(take_byte());
    return KeyCode::character(b.byte);
}

}  // namespace con
