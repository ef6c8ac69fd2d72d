/*
 * Keeps the process's one host pointer: install_platform must set it before platform() is called,
 * which aborts on null, and nothing here deletes it.
 */
#include "console/platform/platform.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/screen/cp437.h"
#include "console/screen/utf8_text.h"

namespace con {
namespace {
Platform* g_platform = nullptr;
}

Platform& platform() {
    if (!g_platform) {
        std::fputs("console: no platform installed\n", stderr);
        std::abort();
    }
    return *g_platform;
}

void install_platform(Platform* p) { g_platform = p; }

bool Platform::printer_write_utf8(std::string_view utf8) {
    std::string bytes;
    // next_utf8 moves i past each character, so the loop has no step of its own; a two-byte é adds
    // one byte.
    for (std::size_t i = 0; i < utf8.size();) bytes += static_cast<char>(cp437_for_text(next_utf8(utf8, i)));
    return printer_write(bytes);
}

}  // namespace con
