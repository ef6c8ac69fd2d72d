// The web page's module: one of the programs, named by the page, run in the
// book folder it names (vermo's; the others read no files).
#include <cstdio>
#include <cstring>

#include "console/web/web_platform.h"

#ifdef HAVE_FRETLARK
void fretlark_main();
#endif
#ifdef HAVE_MELODECK
void melodeck_main();
#endif
#ifdef HAVE_VERMO
void vermo_main();
#endif

int main(int argc, char** argv) {
    struct Entry {
        const char* name;
        con::ProgramMain main;
    };
    const Entry programs[] = {
#ifdef HAVE_FRETLARK
        {"fretlark", fretlark_main},
#endif
#ifdef HAVE_MELODECK
        {"melodeck", melodeck_main},
#endif
#ifdef HAVE_VERMO
        {"vermo", vermo_main},
#endif
    };
    const char* name = argc > 1 ? argv[1] : "";
    for (const Entry& e : programs)
        if (std::strcmp(e.name, name) == 0) con::web::run_web(e.main, argc > 2 ? argv[2] : "/");
    std::fprintf(stderr, "no program named \"%s\"\n", name);
    return 2;
}
