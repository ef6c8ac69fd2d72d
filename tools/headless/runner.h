#pragma once
// The headless runner's command line over a table of programs, so that the
// tool and its tests share one implementation.
#include <map>
#include <string>

#include "console/platform/platform.h"

namespace headless {

using ProgramTable = std::map<std::string, con::ProgramMain>;

// Runs `argv` as build/bin/headless does; returns the exit status (the
// program's, 124 when it was still running, 2 for bad usage).
int run(int argc, const char* const* argv, const ProgramTable& programs);

}  // namespace headless
