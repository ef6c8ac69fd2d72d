#include "console/keys/char_keys.h"

#include "console/screen/cp437.h"

namespace con {

KeyCode character_key(char32_t ch) {
    if (ch >= 32 && ch < 127) return KeyCode::character(static_cast<std::uint8_t>(ch));
    if (ch < 128) return {};
    int code = unicode_to_cp437(ch);
    return code >= 128 ? KeyCode::character(static_cast<std::uint8_t>(code)) : KeyCode{};
}

KeyCode ctrl_key(char32_t ch) {
    if (ch >= 'a' && ch <= 'z') ch -= 32;
    if (ch < '@' + 1 || ch > ']') return {};
    auto code = static_cast<std::uint8_t>(ch - '@');
    return KeyCode::character(code == 10 ? kEnter : code);
}

}  // namespace con
