#pragma once
// The seam to the host.  The console routines reach the host only through
// the installed Platform, one per host: the terminal (linux/terminal.h),
// the Windows console (windows/console_platform.h), the web page
// (web/web_platform.h) and the virtual one (virtual/virtual_platform.h) that
// tests and tools/headless use.
#include <string>
#include <string_view>

#include "console/clock/time.h"

namespace con {

class Platform {
public:
    virtual ~Platform() = default;

    virtual Time now() = 0;

    // The program is about to wait for the user (an empty poll, key_pressed
    // finding nothing, read_key on an empty buffer, any wait_key_or_timeout).
    // Keys the user types now go into the key buffer; true when any did.
    virtual bool user_turn() = 0;

    // Keys that have already arrived go into the key buffer, without any
    // wait; the program is about to throw them away, so it is no wait for
    // the user either (a scripted user types nothing here).
    virtual void take_arrived_keys() {}

    // key_pressed found nothing.  It is no wait, so the terminal returns at
    // once; a run of checks with no time between them moves the virtual
    // clock on a little, so that a loop of checks cannot stand still.
    virtual void empty_key_check() {}

    // Lets time pass until `until` (the terminal is brought up to date
    // first).  With wake_on_key the wait ends early when a key arrives, and
    // `until` may be the largest Time: no limit.
    virtual void pass_time(Time until, bool wake_on_key) = 0;

    // Folder in which the programs' files are looked up.
    virtual std::string directory() = 0;

    // The printer channel: opened at start-up, gets the exact bytes sent.
    // A write begins a job when none is open; false when the job has failed.
    virtual bool printer_open() = 0;
    virtual bool printer_write(std::string_view bytes) = 0;
    // Text that is UTF-8 already; a host whose printer takes only the PC's
    // bytes gets each character's code page 437 byte (its stand-in, base
    // letter or ■).
    virtual bool printer_write_utf8(std::string_view utf8);
    // Hands the job over whole: "" when the printer took it, else what
    // failed (UTF-8, one line).  No job open: "".
    virtual std::string printer_end_job() { return {}; }

    // The host draws a cell's character beyond code page 437
    // (TextScreen::text_of) rather than its PC byte.
    virtual bool draws_unicode() { return false; }

    // Ends the run with this exit code; the speaker is already silent.
    [[noreturn]] virtual void finish(int code) = 0;
};

Platform& platform();
void install_platform(Platform* p);   // nullptr: none

// A program's entry point; returning ends it with exit code 0.
using ProgramMain = void (*)();

// What Ctrl-C is on the terminal: the end, as in other terminal programs, or
// a key (for a program whose keys include it).
enum class CtrlC { EndsProgram, IsKey };

}  // namespace con
