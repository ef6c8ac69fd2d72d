// A program's real run: the terminal platform, the host's audio, the entry.
#include "console/linux/run_real.h"

#include "console/host/host_start.h"
#include "console/linux/start_failure.h"
#include "console/linux/terminal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "console/console.h"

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

// Standard input read to its end (up to kMostPiped bytes: a pipe that never
// ends is no book), then the terminal put in its place.
constexpr std::size_t kMostPiped = std::size_t{1} << 30;
bool take_standard_input(std::string& text) {
    char block[1 << 16];
    for (;;) {
        if (text.size() > kMostPiped) {
            std::fprintf(stderr, "%s: standard input holds more than 1 GB: name it as a file instead\n",
                         program_invocation_short_name);
            return false;
        }
        const ssize_t n = read(STDIN_FILENO, block, sizeof block);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            std::fprintf(stderr, "%s: cannot read standard input: %s\n", program_invocation_short_name,
                         std::strerror(errno));
            return false;
        }
        text.append(block, static_cast<std::size_t>(n));
    }
    const int tty = open("/dev/tty", O_RDWR | O_CLOEXEC);
    if (tty < 0 || dup2(tty, STDIN_FILENO) < 0) {
        std::fprintf(stderr, "%s: no terminal for the keys: %s\n", program_invocation_short_name,
                     std::strerror(errno));
        return false;
    }
    close(tty);
    return true;
}

}  // namespace

int run_real(ProgramMain main, const Arguments& args, CtrlC ctrl_c) {
    std::shared_ptr<std::string> text;
    if (args.from_stdin) {
        try {
            text = std::make_shared<std::string>();
            if (!take_standard_input(*text)) return 1;
        } catch (const std::bad_alloc&) {
            char note[80];
            std::fprintf(stderr, "%s: out of memory reading standard input%s\n", program_invocation_short_name,
                         memory_limit_note(note, sizeof note));
            return 1;
        }
    }
    set_book(args.file, std::move(text));
    return run_real(main, args.folder, ctrl_c);
}

int run_real(ProgramMain main, const std::string& folder, CtrlC ctrl_c) {
    main_reached();
    static TerminalStart terminal;
    return run_on_host(terminal, program_invocation_short_name, main, folder, ctrl_c);
}

}  // namespace con
