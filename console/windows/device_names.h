#pragma once
// Names that Windows opens as something other than a file in the folder:
// the reserved device names (CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9, with
// or without an extension, and with the trailing blanks and dots Windows
// ignores) and names that reach another folder or a stream (\ / :).  Pure,
// so that it is tested on every host.
#include <string_view>

namespace con::windows {

// True when `name` (UTF-8) must never be opened as a book's file.
bool unsafe_file_name(std::string_view name);

}  // namespace con::windows
