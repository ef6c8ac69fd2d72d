/*
 * Turns the UTF-16 arguments into UTF-8, lets read_arguments decide whether there is a run at all,
 * and if so hands run_on_host a HostStart that starts the console platform in the chosen folder.
 */
#include "console/windows/run_console.h"

#include <string>
#include <vector>

#include "console/console.h"
#include "console/host/host_start.h"
#include "console/windows/console_platform.h"
#include "console/windows/wide_text.h"

namespace con::windows {
namespace {

// The console's side of the start.
class ConsoleStart final : public HostStart {
public:
    Platform* start(const char* name, const std::string& folder, CtrlC ctrl_c) override {
        console_.set_directory(folder);
        return console_.start(name, ctrl_c) ? &console_ : nullptr;
    }
    // Told on the console's last line as the program ends.
    [[noreturn]] void fail(const char* what, const char* reason) override {
        set_parting_line(std::string(what) + reason);
        end_program(1);
    }

private:
    ConsolePlatform console_;
};

}  // namespace

int console_main(const ProgramUsage& usage, int argc, wchar_t** argv, ProgramMain main, CtrlC ctrl_c) {
    std::vector<std::string> utf8;
    for (int i = 0; i < argc; ++i) utf8.push_back(to_utf8(argv[i]));
    std::vector<const char*> args;
    // Pointers are taken only once utf8 is complete: a push_back that reallocates could leave
    // earlier ones dangling.
    for (const std::string& a : utf8) args.push_back(a.c_str());
    const Arguments a = read_arguments(usage, argc, args.data());
    // Zero or more is a final exit status; a negative one means the program is to run.
    if (a.exit_status >= 0) return a.exit_status;

    static ConsoleStart console;
    return run_on_host(console, usage.name, main, a.folder, ctrl_c);
}

}  // namespace con::windows
