// A program's real run: the terminal platform, the host's audio, the entry.
#include "console/posix/run_real.h"

#include "console/console.h"
#include "console/posix/start_failure.h"
#include "console/posix/terminal.h"
#include "console/platform/console_state.h"
#include "console/sound/host.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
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
