#include "console/keys/char_keys.h"

#include "console/screen/latin_letters.h"

namespace con {

KeyCode character_key(char32_t ch) {
    if (ch >= 32 && ch < 127) return KeyCode::character(static_cast<std::uint8_t>(ch));
    if (ch < 128) return {};
    const int code = cp437_for_typed(ch);
    return code >= 0 ? KeyCode::character(static_cast<std::uint8_t>(code)) : KeyCode{};
}

KeyCode ctrl_key(char32_t ch) {
    if (ch >= 'a' && ch <= 'z') ch -= 32;
    if (ch < '@' + 1 || ch > ']') return {};
    auto code = static_cast<std::uint8_t>(ch - '@');
    return KeyCode::character(code == 10 ? kEnter : code);
}

}  // namespace con
