#include "console/windows/device_names.h"

#include <array>

namespace con::windows {
namespace {

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool same_letters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i])) return false;
    return true;
}

// COM and LPT take the digits 1-9 and, as Windows also reserves them, the
// superscript digits ¹ ² ³ (UTF-8).
bool numbered_port(std::string_view stem) {
    if (stem.size() < 4) return false;
    const std::string_view kind = stem.substr(0, 3);
    if (!same_letters(kind, "COM") && !same_letters(kind, "LPT")) return false;
    const std::string_view n = stem.substr(3);
    if (n.size() == 1) return n[0] >= '1' && n[0] <= '9';
    return n == "\xC2\xB9" || n == "\xC2\xB2" || n == "\xC2\xB3";
}

}  // namespace

bool unsafe_file_name(std::string_view name) {
    if (name.find_first_of("\\/:") != std::string_view::npos) return true;
    // Windows drops trailing blanks and dots, and a device name stays one
    // before any extension ("nul.txt", "CON .cfg").
    std::string_view stem = name.substr(0, name.find('.'));
    while (!stem.empty() && (stem.back() == ' ' || stem.back() == '.')) stem.remove_suffix(1);
    static constexpr std::array<std::string_view, 6> kDevices = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (std::string_view d : kDevices)
        if (same_letters(stem, d)) return true;
    return numbered_port(stem);
}

}  // namespace con::windows
