/*
 * Each function maps one Unicode character to a KeyCode and keeps no state; an empty KeyCode means
 * no key.
 */
#include "console/keys/char_keys.h"

#include "console/screen/latin_letters.h"

namespace con {

KeyCode character_key(char32_t ch) {
    if (ch >= 32 && ch < 127) return KeyCode::character(static_cast<std::uint8_t>(ch));
    // Control characters and DEL stop here, before the code page lookup.
    if (ch < 128) return {};
    const int code = cp437_for_typed(ch);
    return code >= 0 ? KeyCode::character(static_cast<std::uint8_t>(code)) : KeyCode{};
}

KeyCode typed_key(char32_t ch) {
    if (ch < 0xa0) return character_key(ch);
    // Surrogates and values past U+10FFFF are not characters, so they give no key.
    if (ch > 0x10ffff || (ch >= 0xd800 && ch < 0xe000)) return {};
    const int own = unicode_to_cp437(ch);
    if (own >= 128) return KeyCode::character(static_cast<std::uint8_t>(own));
    if (own >= 0) return {};   // a glyph of a control code would be a Ctrl key
    const int letter = cp437_for_latin_letter(ch);
    return KeyCode::unicode(static_cast<std::uint8_t>(letter >= 0 ? letter : 254), ch);
}

KeyCode ctrl_key(char32_t ch) {
    // Folding case first gives 'c' and 'C' the same code, 67 - 64 = 3.
    if (ch >= 'a' && ch <= 'z') ch -= 32;
    if (ch < '@' + 1 || ch > ']') return {};
    auto code = static_cast<std::uint8_t>(ch - '@');
    return KeyCode::character(code == 10 ? kEnter : code);
}

}  // namespace con
