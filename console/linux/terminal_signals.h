#pragma once
// What the terminal's signal handlers may touch, and the handlers.  Only
// async-signal-safe work happens in a handler: it writes the prepared reset
// sequence, puts back the saved terminal modes and ends or stops the
// process; on a resume it puts the program's modes back and leaves the
// redraw to the program's next look at the terminal.
#include <signal.h>
#include <termios.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace con {

extern termios g_saved_modes;                     // the terminal's modes before the program
extern volatile sig_atomic_t g_have_modes;
extern termios g_program_modes;                   // raw, no echo: the program's own
extern volatile sig_atomic_t g_have_program_modes;
extern int g_wake[2];                             // self-pipe: a signal wakes poll()
extern volatile sig_atomic_t g_resized;
extern volatile sig_atomic_t g_resumed;           // continued after a stop

// The longest reset sequence (what puts the terminal back).
constexpr std::size_t kResetMax = 255;

// Appends a string, as the terminal is sent it, to a reset sequence being
// made, where it fits whole.
void add_reset(std::string& sequence, std::string_view s);
// Makes `sequence` the one a signal handler writes, in one step: a handler
// finds either the last one whole or this one whole, never a part.
void publish_reset(const std::string& sequence);
// From here on a handler has nothing to put back.
void withdraw_reset();
// What a handler writes now ("": nothing).  Async-signal-safe.
std::string_view published_reset();

// The handlers of every signal whose default ends the process (each puts
// the terminal back first), a resize, a stop and a resume; a failed write to
// a spooler that went away, or one past the file-size limit, is an error,
// not an end, while the same signal sent by another process ends the
// program.
void install_signal_handlers();

// While one is held, a stop (SIGTSTP) waits, to be handled once it is
// released: what is being sent to the terminal (a frame, a mode) goes
// whole to the screen it was meant for, never its rest to the shell's
// screen after a resume.  Nests; released at its end.
class HeldStops {
public:
    HeldStops();
    ~HeldStops();
    HeldStops(const HeldStops&) = delete;
    HeldStops& operator=(const HeldStops&) = delete;
    void hold();
    void release();

private:
    sigset_t before_;
    bool held_ = false;
};

}  // namespace con
