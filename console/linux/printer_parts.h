#pragma once
// What the host printer's units share: the job (printer.cpp), the spooler
// (printer_spool.cpp) and PRINTER.TXT (printer_file.cpp).
#include <string>
#include <string_view>

namespace con::printer_parts {

void close_fd(int& fd);
// The executable `name` in the folders of `search_path` (as PATH is
// written), "" when none holds it.
std::string find_on_path(std::string_view search_path, const char* name);
// From a signal's handler: a PRINTER.TXT job being written is cut back
// out.  Async-signal-safe.
void abandon_file_job();

}  // namespace con::printer_parts
