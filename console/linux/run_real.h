#pragma once
#include <string>

#include "console/host/arguments.h"
#include "console/platform/platform.h"

namespace con {
// Runs a program on the terminal: sets the terminal up, starts the host's
// audio and calls `main`; its return ends the program with exit code 0, and
// so does con::end_program with its code.  Returns only when there is no
// usable terminal (exit code 1, after a message on stderr).  The program's
// files are looked up in `folder`.
int run_real(ProgramMain main, const std::string& folder = ".", CtrlC ctrl_c = CtrlC::EndsProgram);
// The same for the command line read: its folder, and the book file or
// standard input's text (read whole first, the keys then taken from the
// terminal, /dev/tty) handed to the program (con::set_book).  Returns 1
// after a message when standard input cannot be read or no terminal is
// there for the keys.
int run_real(ProgramMain main, const Arguments& args, CtrlC ctrl_c);
}  // namespace con
