#pragma once
// The printer on this host.  Each print job goes whole to the system's
// print spooler (lpr, else lp, found on the PATH and started without a
// shell, with no arguments and no terminal), which prints it once its input
// ends; with no spooler the job is appended to PRINTER.TXT in the current
// folder, which is written only when it is a regular file (never through a
// link, never a pipe or a device).  A job that fails says why, and nothing
// waits long on a spooler that is stuck: one given up is ended with all its
// processes, so a job told as not printed never prints.  A job that fails,
// or that a signal ending the program cuts short, is cut back out of
// PRINTER.TXT, unless another program has written the file meanwhile (no
// lock keeps one out).  The spooler's own
// messages never reach the screen.  The job's code page 437 bytes reach
// the host as UTF-8 text.
#include <signal.h>
#include <sys/types.h>

#include <string>
#include <string_view>

#include "console/platform/print_job.h"

namespace con {

// The process group of the spooler running now (0: none): a signal that
// ends the program ends it too.
extern volatile sig_atomic_t g_spooler_group;

// From the handler of a signal that ends the program: the print job under
// way is void.  Its spooler is ended with all its processes, and a job
// being written to PRINTER.TXT is cut back out, as a failed one is.
// Async-signal-safe.
void abandon_print_job();

// Cuts a job that failed back out of PRINTER.TXT (open as `fd`, `start`
// bytes long when the job began, `written` bytes written by it), but only
// while the file holds exactly that: true when it was cut.
// Async-signal-safe.
bool cut_back_own_job(int fd, off_t start, off_t written);

// How long a spooler is waited for.
struct SpoolerLimits {
    long stall_ms = 2000;    // taking nothing for this long, it is stuck
    long finish_ms = 5000;   // after the whole job, it must have ended by then
    long grace_ms = 500;     // between SIGTERM and SIGKILL when it is ended
};

class HostPrinter : public PrintJob {
public:
    // `folder` holds PRINTER.TXT.
    explicit HostPrinter(std::string folder = ".", SpoolerLimits limits = {})
        : folder_(std::move(folder)), limits_(limits) {}
    ~HostPrinter() override;
    HostPrinter(const HostPrinter&) = delete;
    HostPrinter& operator=(const HostPrinter&) = delete;

    // Looks for the spooler in the folders of `search_path` (as PATH is
    // written).  True when jobs can go somewhere.
    bool open(std::string_view search_path);
    // A job's end (end_job) waits for the spooler to take it; what failed
    // carries the spooler's own message when it gave one.
    // At the program's end: a job still open is ended.
    void close();

    // The spooler in use ("" for the file): the name in messages.
    const std::string& spooler() const { return name_; }

private:
    bool begin_job() override;
    bool hand_on(const std::string& text) override;
    void finish_job() override;
    bool taking() const override { return !ended_early_; }
    bool start_spooler();
    bool send(const char* bytes, std::size_t n);
    bool append_to_file(const char* bytes, std::size_t n);
    void close_file();
    std::string wait_for_spooler();
    bool spooler_ends_within(long ms);
    int reap_spooler();
    void end_spooler();

    std::string folder_;
    SpoolerLimits limits_;
    std::string path_;            // the spooler's full path, empty for the file
    std::string name_;
    bool ended_early_ = false;    // the spooler went before taking all of the job
    int pipe_fd_ = -1;            // the spooler's input
    pid_t pid_ = -1;
    int output_fd_ = -1;          // what the spooler writes, kept for its message
    int file_fd_ = -1;            // PRINTER.TXT while a job is written to it
    off_t file_start_ = -1;       // its length before the job, -1: not known
    off_t file_written_ = 0;      // the bytes the job has written to it
};

}  // namespace con
