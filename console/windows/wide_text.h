#pragma once
// Paths and texts are UTF-8 inside the programs and UTF-16 at the Windows
// API.  A sequence that does not convert becomes U+FFFD.
#include <string>
#include <string_view>

namespace con::windows {

std::wstring to_wide(std::string_view utf8);
std::string to_utf8(std::wstring_view wide);

}  // namespace con::windows
