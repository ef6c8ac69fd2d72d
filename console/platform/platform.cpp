/*
 * Keeps a pointer it never frees; platform() aborts the program unless install_platform has set a
 * non-null one first.
 */
#include "console/platform/platform.h"

#include <cstdio>
#include <cstdlib>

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

}  // namespace con
