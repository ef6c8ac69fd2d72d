#include "console/windows/device_names.h"

#include <array>

#include "console/files/names.h"

namespace con::windows {
namespace {

// COM and LPT take the digits 0-9 and, as Windows also reserves them, the
// superscript digits ¹ ² ³ (UTF-8).
bool numbered_port(std::string_view stem) {
    if (stem.size() < 4) return false;
    const std::string_view kind = stem.substr(0, 3);
    if (!same_ignoring_case(kind, "COM") && !same_ignoring_case(kind, "LPT")) return false;
    const std::string_view n = stem.substr(3);
    if (n.size() == 1) return n[0] >= '0' && n[0] <= '9';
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
        if (same_ignoring_case(stem, d)) return true;
    return numbered_port(stem);
}

}  // namespace con::windows
