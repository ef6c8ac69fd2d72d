/*
 * Sends print jobs to the default printer through the Windows spooler, or appends them to
 * PRINTER.TXT when no default printer was found. open() makes that choice by filling printer_ or
 * leaving it empty, and begin_job() and hand_on() both follow it. A job runs from begin_job()
 * through the writes to finish_job(), which releases the handles. Steps that fail leave their
 * reason in failure_, and finish_job() reads it to decide whether a spooled job is completed or
 * aborted.
 */
#include "console/windows/printer.h"

#include <winspool.h>

#include "console/windows/wide_text.h"

namespace con::windows {

// Trims the line end and full stop of Windows' text so that it can close a longer message: "Access
// is denied.\r\n" becomes "Access is denied". A code without a text gives its number, as in "error
// 1234".
std::string system_message(DWORD error) {
    wchar_t* text = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string out = n > 0 ? to_utf8(std::wstring_view(text, n)) : "error " + std::to_string(error);
    // FormatMessageW allocated this buffer itself; it is freed only after its text has been copied
    // into out.
    if (text) LocalFree(text);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' ' || out.back() == '.'))
        out.pop_back();
    // Longer system texts can have line breaks inside them; blanks keep the message on one line.
    for (char& c : out)
        if (c == '\r' || c == '\n') c = ' ';
    return out;
}

bool WindowsPrinter::open() {
    DWORD size = 0;
    // Called without a buffer to learn the length, which counts the closing null: a size of 1
    // would be an empty name.
    GetDefaultPrinterW(nullptr, &size);
    if (size > 1) {
        std::wstring name(size, L'\0');
        if (GetDefaultPrinterW(name.data(), &size)) {
            // The closing null is cut off, or it would end up inside the messages built from
            // name_.
            name.resize(size > 0 ? size - 1 : 0);
            printer_ = name;
            name_ = to_utf8(name);
        }
    }
    return true;
}

bool WindowsPrinter::begin_job() {
    if (printer_.empty()) return true;   // PRINTER.TXT opens at the first write
    if (!OpenPrinterW(printer_.data(), &spooler_, nullptr)) {
        failure_ = "the printer " + name_ + " cannot be opened: " + system_message(GetLastError());
        spooler_ = nullptr;
        return false;
    }
    // DOC_INFO_1W has pointers to non-const text, so these are arrays and not literals.
    wchar_t doc_name[] = L"Print";
    wchar_t data_type[] = L"TEXT";
    DOC_INFO_1W doc{doc_name, nullptr, data_type};
    if (StartDocPrinterW(spooler_, 1, reinterpret_cast<BYTE*>(&doc)) == 0) {
        failure_ = "the printer " + name_ + " takes no job: " + system_message(GetLastError());
        ClosePrinter(spooler_);
        spooler_ = nullptr;
        return false;
    }
    // Kept so that finish_job() ends a page only if one was started.
    page_open_ = StartPagePrinter(spooler_) != FALSE;
    return true;
}

bool WindowsPrinter::hand_on(const std::string& text) {
    return printer_.empty() ? to_file(text) : to_spooler(text);
}

// The print processor reads "TEXT" in the system's ANSI code page; a glyph
// it lacks prints as '?'.
bool WindowsPrinter::to_spooler(const std::string& text) {
    const std::wstring wide = to_wide(text);
    std::string ansi;
    if (!wide.empty()) {
        // The first call only measures, the second converts. The length is given, so no closing
        // null is counted or printed.
        const int n = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, "?", nullptr);
        ansi.resize(static_cast<std::size_t>(n > 0 ? n : 0));
        if (n > 0) WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), ansi.data(), n, "?", nullptr);
    }
    std::size_t done = 0;
    // The spooler may take less than it is offered: if 600 of 1000 bytes go, the next round offers
    // the 400 from offset 600. A write of nothing counts as a failure, since the loop would
    // otherwise never end.
    while (done < ansi.size()) {
        DWORD wrote = 0;
        if (!WritePrinter(spooler_, ansi.data() + done, static_cast<DWORD>(ansi.size() - done), &wrote) || wrote == 0) {
            failure_ = "the printer " + name_ + " stopped taking the job: " + system_message(GetLastError());
            return false;
        }
        done += wrote;
    }
    return true;
}

// Opened without following a reparse point, and kept only when it is a
// regular disc file.
bool WindowsPrinter::to_file(const std::string& text) {
    // Only the first write of a job opens the file; later ones carry on at the handle's position.
    if (file_ == INVALID_HANDLE_VALUE) {
        file_ = CreateFileW(L"PRINTER.TXT", GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (file_ == INVALID_HANDLE_VALUE) {
            // Taken before GetFileAttributesW, which can replace the thread's last error.
            const DWORD e = GetLastError();
            const DWORD attrs = GetFileAttributesW(L"PRINTER.TXT");
            if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_REPARSE_POINT))
                failure_ = "PRINTER.TXT is a link, not a file";
            else if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY))
                failure_ = "PRINTER.TXT is not a regular file";
            else
                failure_ = "PRINTER.TXT: " + system_message(e);
            return false;
        }
        // Zeroed, so that if its details were never read the test for a link below finds no flag
        // set.
        BY_HANDLE_FILE_INFORMATION info{};
        const bool regular = GetFileType(file_) == FILE_TYPE_DISK && GetFileInformationByHandle(file_, &info) &&
                             !(info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
        if (!regular) {
            failure_ = info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT ? "PRINTER.TXT is a link, not a file"
                                                                             : "PRINTER.TXT is not a regular file";
            CloseHandle(file_);
            file_ = INVALID_HANDLE_VALUE;
            return false;
        }
        // The job goes after what the file holds; its length before the
        // job is kept, to cut a failed job back to.
        LARGE_INTEGER size{};
        // -1 marks an unknown length, and a failed job is then not cut back.
        file_start_ = GetFileSizeEx(file_, &size) ? size.QuadPart : -1;
        SetFilePointerEx(file_, LARGE_INTEGER{}, nullptr, FILE_END);
    }
    std::size_t done = 0;
    while (done < text.size()) {
        DWORD wrote = 0;
        if (!WriteFile(file_, text.data() + done, static_cast<DWORD>(text.size() - done), &wrote, nullptr) || wrote == 0) {
            failure_ = "PRINTER.TXT: " + system_message(GetLastError());
            // A job told as not printed keeps nothing in the file.
            if (file_start_ >= 0) {
                LARGE_INTEGER start{};
                // With 500 bytes in the file before the job, a failure after 200 more cuts it back
                // to 500.
                start.QuadPart = file_start_;
                if (SetFilePointerEx(file_, start, nullptr, FILE_BEGIN)) SetEndOfFile(file_);
            }
            CloseHandle(file_);
            file_ = INVALID_HANDLE_VALUE;
            return false;
        }
        done += wrote;
    }
    return true;
}

void WindowsPrinter::finish_job() {
    // The page must end before the document, and a failure to end it aborts the job.
    if (spooler_) {
        // A job told as not printed must never print: a failed one is
        // taken back from the spooler.
        if (!failure_.empty()) {
            AbortPrinter(spooler_);
        } else if (page_open_ && !EndPagePrinter(spooler_)) {
            failure_ = "the printer " + name_ + " did not take the job: " + system_message(GetLastError());
            AbortPrinter(spooler_);
        } else if (!EndDocPrinter(spooler_)) {
            failure_ = "the printer " + name_ + " did not take the job: " + system_message(GetLastError());
        }
        page_open_ = false;
        ClosePrinter(spooler_);
        spooler_ = nullptr;
    }
    // Opened again by the next job: the file may have been moved meanwhile.
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
    file_ = INVALID_HANDLE_VALUE;
}

void WindowsPrinter::close() {
    // Without an open job there is nothing to release, as finish_job() has already closed the
    // handles.
    if (in_job_) end_job();
}

}  // namespace con::windows
