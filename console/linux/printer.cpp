// The host printer's job: where it goes (the spooler or PRINTER.TXT), its
// start, its chunks handed on and its end; printer_spool.cpp runs the
// spooler, printer_file.cpp writes the file.
#include "console/linux/printer.h"

#include <signal.h>
#include <unistd.h>

#include "console/linux/printer_parts.h"

namespace con {

using printer_parts::close_fd;
using printer_parts::find_on_path;

namespace printer_parts {

void close_fd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

}  // namespace printer_parts

void abandon_print_job() {
    const pid_t group = g_spooler_group;
    if (group > 0) kill(-group, SIGKILL);
    printer_parts::abandon_file_job();
}

HostPrinter::~HostPrinter() { close(); }

bool HostPrinter::open(std::string_view search_path) {
    path_ = find_on_path(search_path, "lpr");
    if (path_.empty()) path_ = find_on_path(search_path, "lp");
    name_ = path_.empty() ? "" : path_.substr(path_.rfind('/') + 1);
    if (!path_.empty()) return true;
    // No spooler: the jobs go to the file, made at the first write.
    return access(folder_.c_str(), W_OK) == 0;
}

bool HostPrinter::begin_job() {
    ended_early_ = false;
    return path_.empty() || start_spooler();
}

bool HostPrinter::hand_on(const std::string& text) {
    return path_.empty() ? append_to_file(text.data(), text.size()) : send(text.data(), text.size());
}

void HostPrinter::finish_job() {
    if (!path_.empty() && pid_ > 0) {
        close_fd(pipe_fd_);   // the end of its input: now it prints
        const std::string why = wait_for_spooler();
        if (failure_.empty()) failure_ = why;
    }
    if (failure_.empty() && ended_early_) failure_ = name_ + " ended before taking the whole job";
    close_fd(pipe_fd_);
    close_fd(output_fd_);
    // Opened again by the next job: the file may have been moved meanwhile.
    close_file();
}

void HostPrinter::close() {
    if (in_job_) end_job();
    close_file();
}

}  // namespace con
