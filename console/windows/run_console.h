#pragma once
// A program's real run on Windows: the command line (UTF-16) read as the
// terminal programs read theirs, then the console platform, the host's
// audio and the entry.
#include "console/host/arguments.h"
#include "console/platform/platform.h"

namespace con::windows {

// wmain's work: returns the exit status of --help, --version or a bad
// command line, 1 when there is no console; a run ends by exiting with the
// program's code.
int console_main(const ProgramUsage& usage, int argc, wchar_t** argv, ProgramMain main, CtrlC ctrl_c);

}  // namespace con::windows
