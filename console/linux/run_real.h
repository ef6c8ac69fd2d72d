#pragma once
#include <string>

#include "console/platform/platform.h"

namespace con {
// Runs a program on the terminal: sets the terminal up, starts the host's
// audio and calls `main`; its return ends the program with exit code 0, and
// so does con::end_program with its code.  Returns only when there is no
// usable terminal (exit code 1, after a message on stderr).  The program's
// files are looked up in `folder`.
int run_real(ProgramMain main, const std::string& folder = ".", CtrlC ctrl_c = CtrlC::EndsProgram);
}  // namespace con
