#pragma once
// Text for the console outside the programs' screen: the last screen and
// the parting line, as UTF-16 to a console or UTF-8 to a file or pipe.
#include <windows.h>

#include <string>
#include <string_view>

namespace con::windows {

void write_console_text(HANDLE out, std::wstring_view text);
// One line (UTF-8, without its end) on standard error.
void write_error_line(const std::string& utf8);

}  // namespace con::windows
