#pragma once
// How a program starts on a host with a real screen (the Linux terminal,
// the Windows console), the same on each: the host's platform is started
// and installed, the console's state and the sound host are reset, the
// audio is started, the program runs and its return ends it with code 0.
// Each host gives only its own two parts, below.
#include <string>

#include "console/platform/platform.h"

namespace con {

class HostStart {
public:
    // Sets up the host's screen and keys for the program `name`, whose files
    // are looked up in `folder`: the platform to install, or nullptr when
    // there is none usable (the host has told why).
    virtual Platform* start(const char* name, const std::string& folder, CtrlC ctrl_c) = 0;
    // A start that failed after the platform was up: gives the screen back,
    // tells "what" and "reason" where the user sees them and ends the
    // program with exit code 1.
    [[noreturn]] virtual void fail(const char* what, const char* reason) = 0;

protected:
    ~HostStart() = default;
};

// Runs `main` on the host; returns only when the host has no usable
// platform (exit code 1).  No program runs without the sound thread
// (nothing would drain its queue), and a lack of memory while it runs is
// told as "out of memory" rather than aborting.
int run_on_host(HostStart& host, const char* name, ProgramMain main, const std::string& folder, CtrlC ctrl_c);

}  // namespace con
