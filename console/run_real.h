#pragma once
#include "console/platform.h"

namespace con {
// Runs a program on the terminal and returns its exit code.
int run_real(ProgramMain main);
}  // namespace con
