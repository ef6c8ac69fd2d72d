#pragma once
// The key script that drives a program on the virtual platform: quoted
// texts, named keys, Byte-N, burst{ ... }, +MS holds and shots, as
// tools/headless documents them.
#include <optional>
#include <string>
#include <vector>

#include "console/clock/time.h"
#include "console/keys/keycode.h"

namespace con {

// A key script as tokens.
struct ScriptToken {
    enum class Kind { Keys, Hold, Shot } kind = Kind::Keys;
    std::vector<KeyCode> keys;   // one key, or a burst
    Time hold = 0;
};
// Parses a key script; on a bad token returns nullopt and names it in *error.
std::optional<std::vector<ScriptToken>> parse_key_script(const std::string& script,
                                                         std::string* error);

}  // namespace con
