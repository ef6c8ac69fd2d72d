#include "console/host/host_start.h"

#include <cstring>
#include <new>

#include "console/console.h"
#include "console/platform/console_state.h"
#include "console/sound/host.h"

namespace con {

int run_on_host(HostStart& host, const char* name, ProgramMain main, const std::string& folder, CtrlC ctrl_c) {
    try {
        Platform* platform = host.start(name, folder, ctrl_c);
        if (!platform) return 1;
        install_platform(platform);
        reset_console_state();
        sound_host::reset();
        if (const int error = sound_host::start_host_audio(); error != 0)
            host.fail("cannot start its sound thread: ", std::strerror(error));
        main();
    } catch (const std::bad_alloc&) {
        // The programs allocate next to nothing as they run: what fails is
        // a limit set on them.
        host.fail("out of memory", "");
    }
    end_program(0);
}

}  // namespace con
