#pragma once
// The programs linked into a binary that runs any of them by name (the
// headless runner, the web page's module): the build defines HAVE_FRETLARK,
// HAVE_MELODECK and HAVE_VERMO for those present (link_present_programs in
// console/CMakeLists.txt).
#include <map>
#include <string>

#include "console/platform/platform.h"

#ifdef HAVE_FRETLARK
void fretlark_main();
#endif
#ifdef HAVE_MELODECK
void melodeck_main();
#endif
#ifdef HAVE_VERMO
void vermo_main();
#endif

namespace con {

inline std::map<std::string, ProgramMain> linked_programs() {
    std::map<std::string, ProgramMain> programs;
#ifdef HAVE_FRETLARK
    programs["fretlark"] = fretlark_main;
#endif
#ifdef HAVE_MELODECK
    programs["melodeck"] = melodeck_main;
#endif
#ifdef HAVE_VERMO
    programs["vermo"] = vermo_main;
#endif
    return programs;
}

}  // namespace con
