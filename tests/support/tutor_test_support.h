#pragma once
// Helpers for running tutor routines on the virtual platform.
#include <functional>
#include <string>

#include "console/virtual/virtual_platform.h"

namespace tutor_test {

// `fn` run on the virtual platform with the key script.
con::VirtualResult run(const std::function<void()>& fn, const std::string& keys = "",
                       long settle_ms = 3000);
// A cell's colours as "fg/bg" (bg as shown, mod 8), for readable failures.
std::string colours(const con::Snapshot& s, int row, int col);
// True when every cell of the row span holds a blank in these colours.
bool blank_span(const con::Snapshot& s, int row, int col, int len, int fg, int bg);

inline constexpr con::Time kTick = con::kUnitsPerSoundTick;

}  // namespace tutor_test
