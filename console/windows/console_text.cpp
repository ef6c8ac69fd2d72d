/*
 * Writes UTF-16 text to a handle in the form it takes: one that answers GetConsoleMode gets the
 * characters as they are, any other, such as a redirected error stream, gets UTF-8 bytes.
 */
#include "console/windows/console_text.h"

#include "console/windows/wide_text.h"

namespace con::windows {

void write_console_text(HANDLE out, std::wstring_view text) {
    DWORD mode = 0, done = 0;
    if (text.empty()) return;
    if (GetConsoleMode(out, &mode)) {
        WriteConsoleW(out, text.data(), static_cast<DWORD>(text.size()), &done, nullptr);
    } else {
        const std::string bytes = to_utf8(text);
        WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
    }
}

void write_error_line(const std::string& utf8) {
    write_console_text(GetStdHandle(STD_ERROR_HANDLE), to_wide(utf8 + "\r\n"));
}

}  // namespace con::windows
