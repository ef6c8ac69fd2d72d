#pragma once
// The printer on Windows.  Each print job goes to the default Windows
// printer through the spooler, as text (the "TEXT" data type, which the
// print processor lays out in the printer's own font), when there is a
// default printer; else it is appended to PRINTER.TXT in the current folder
// as UTF-8, which is written only when it is a regular disc file (never
// through a reparse point: a symbolic link, a junction; never a device or a
// pipe).  A job that fails says why, and nothing of it stays in the file.
#include <windows.h>

#include <string>
#include <string_view>

#include "console/platform/print_job.h"

namespace con::windows {

class WindowsPrinter : public PrintJob {
public:
    WindowsPrinter() = default;
    ~WindowsPrinter() override { close(); }
    WindowsPrinter(const WindowsPrinter&) = delete;
    WindowsPrinter& operator=(const WindowsPrinter&) = delete;

    // Looks for the default printer.  True: jobs can go somewhere.
    bool open();
    void close();

private:
    bool begin_job() override;
    bool hand_on(const std::string& text) override;
    void finish_job() override;
    bool to_spooler(const std::string& text);
    bool to_file(const std::string& text);

    std::wstring printer_;        // the default printer, empty for the file
    std::string name_;            // the same, UTF-8, for messages
    HANDLE spooler_ = nullptr;    // the printer while a document is open
    bool page_open_ = false;
    HANDLE file_ = INVALID_HANDLE_VALUE;   // PRINTER.TXT while a job is written to it
    long long file_start_ = -1;            // its length before the job
};

// The system's message for an error number, one line.
std::string system_message(DWORD error);

}  // namespace con::windows
