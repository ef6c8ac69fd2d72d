// A program's real run: the terminal platform, the host's audio, the entry.
#include "console/linux/run_real.h"

#include "console/host/host_start.h"
#include "console/linux/start_failure.h"
#include "console/linux/terminal.h"

#include <cstdio>
#include <cstdlib>
#include <string>

extern char* program_invocation_short_name;

namespace con {
namespace {

// The terminal's side of the start.
class TerminalStart final : public HostStart {
public:
    Platform* start(const char* name, const std::string& folder, CtrlC ctrl_c) override {
        terminal_.set_directory(folder);
        return terminal_.start(name, ctrl_c) ? &terminal_ : nullptr;
    }
    // Told once the terminal is back, without taking memory: the failure
    // may be for want of it.
    [[noreturn]] void fail(const char* what, const char* reason) override {
        try {
            terminal_.leave();
        } catch (...) {   // even its small strings: the message still goes out
        }
        char note[80];
        std::fprintf(stderr, "%s: %s%s%s\n", program_invocation_short_name, what, reason,
                     memory_limit_note(note, sizeof note));
        std::fflush(nullptr);
        std::exit(1);
    }

private:
    TerminalPlatform terminal_;
};

}  // namespace

int run_real(ProgramMain main, const std::string& folder, CtrlC ctrl_c) {
    main_reached();
    static TerminalStart terminal;
    return run_on_host(terminal, program_invocation_short_name, main, folder, ctrl_c);
}

}  // namespace con
