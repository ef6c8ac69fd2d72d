// build/bin/headless: runs a program on the virtual platform.
#include "tools/headless/runner.h"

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
    headless::ProgramTable programs;
#ifdef HAVE_FRETLARK
    programs["fretlark"] = fretlark_main;
#endif
#ifdef HAVE_MELODECK
    programs["melodeck"] = melodeck_main;
#endif
#ifdef HAVE_VERMO
    programs["vermo"] = vermo_main;
#endif
    return headless::run(argc, argv, programs);
}
