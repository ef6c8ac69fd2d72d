// A program's real run: the terminal platform, the host's audio, the entry.
#include "console/posix/run_real.h"

#include "console/console.h"
#include "console/posix/terminal.h"
#include "console/platform/console_state.h"
#include "console/sound/host.h"

#include <cstdlib>
#include <cstring>

extern char* program_invocation_short_name;

namespace con {

int run_real(ProgramMain main, const std::string& folder, CtrlC ctrl_c) {
    static TerminalPlatform terminal;
    terminal.set_directory(folder);
    if (!terminal.start(program_invocation_short_name, ctrl_c)) return 1;
    install_platform(&terminal);
    reset_console_state();
    sound_host::reset();
    sound_host::start_host_audio();
    main();
    end_program(0);
}

}  // namespace con
