#pragma once
// What the terminal's signal handlers may touch, and the handlers.  Only
// async-signal-safe work happens in a handler: it writes the prepared reset
// sequence, puts back the saved terminal modes and ends or stops the
// process; on a resume it puts the program's modes back and leaves the
// redraw to the program's next look at the terminal.
#include <signal.h>
#include <termios.h>

#include <string_view>

namespace con {

extern termios g_saved_modes;                     // the terminal's modes before the program
extern volatile sig_atomic_t g_have_modes;
extern termios g_program_modes;                   // raw, no echo: the program's own
extern volatile sig_atomic_t g_have_program_modes;
extern char g_reset[256];                         // what puts the terminal back
extern volatile sig_atomic_t g_reset_len;         // its length; 0: nothing to put back
extern int g_wake[2];                             // self-pipe: a signal wakes poll()
extern volatile sig_atomic_t g_resized;
extern volatile sig_atomic_t g_resumed;           // continued after a stop

// Appends a string, as the terminal is sent it, to the reset sequence.
void add_reset(std::string_view s);

// The handlers of every signal whose default ends the process (each puts
// the terminal back first), a resize, a stop and a resume; a failed write to
// a spooler that went away, or one past the file-size limit, is an error,
// not an end.
void install_signal_handlers();

}  // namespace con
