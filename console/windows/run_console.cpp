#include "console/windows/run_console.h"

#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/platform/console_state.h"
#include "console/sound/host.h"
#include "console/windows/console_platform.h"
#include "console/windows/wide_text.h"

namespace con::windows {

int console_main(const ProgramUsage& usage, int argc, wchar_t** argv, ProgramMain main, CtrlC ctrl_c) {
    std::vector<std::string> utf8;
    for (int i = 0; i < argc; ++i) utf8.push_back(to_utf8(argv[i]));
    std::vector<const char*> args;
    for (const std::string& a : utf8) args.push_back(a.c_str());
    const Arguments a = read_arguments(usage, argc, args.data());
    if (a.exit_status >= 0) return a.exit_status;

    static ConsolePlatform console;
    console.set_directory(a.folder);
    set_book(a.file, nullptr);
    if (!console.start(usage.name, ctrl_c)) return 1;
    install_platform(&console);
    reset_console_state();
    sound_host::reset();
    // No program runs without the sound thread: nothing would drain its queue.
    if (const int error = sound_host::start_host_audio(); error != 0) {
        set_parting_line(std::string("cannot start its sound thread: ") + std::strerror(error));
        end_program(1);
    }
    main();
    end_program(0);
}

}  // namespace con::windows
