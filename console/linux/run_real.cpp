// A program's real run: the terminal platform, the host's audio, the entry.
#include "console/posix/run_real.h"

#include "console/console.h"
#include "console/posix/start_failure.h"
#include "console/posix/terminal.h"
#include "console/platform/console_state.h"
#include "console/sound/host.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

extern char* program_invocation_short_name;

namespace con {
namespace {

// A start that failed for want of memory, told once the terminal is back:
// the message is written without taking any.
[[noreturn]] void fail_start(TerminalPlatform& terminal, const char* what, const char* reason) {
    try {
        terminal.leave();
    } catch (...) {   // even its small strings: the message still goes out
    }
    char note[80];
    std::fprintf(stderr, "%s: %s%s%s\n", program_invocation_short_name, what, reason,
                 memory_limit_note(note, sizeof note));
    std::fflush(nullptr);
    std::exit(1);
}

}  // namespace

int run_real(ProgramMain main, const std::string& folder, CtrlC ctrl_c) {
    main_reached();
    static TerminalPlatform terminal;
    try {
        terminal.set_directory(folder);
        if (!terminal.start(program_invocation_short_name, ctrl_c)) return 1;
        install_platform(&terminal);
        reset_console_state();
        sound_host::reset();
        if (const int error = sound_host::start_host_audio(); error != 0)
            fail_start(terminal, "cannot start its sound thread: ", std::strerror(error));
        main();
    } catch (const std::bad_alloc&) {
        // The programs allocate next to nothing as they run: what fails is
        // a limit set on them.
        fail_start(terminal, "out of memory", "");
    }
    end_program(0);
}

}  // namespace con
