#pragma once
// A program's command line, read before the terminal is touched: --help and
// --version, and the book folder the reader may be given.
#include <string>

namespace con {

struct ProgramUsage {
    const char* name;      // the program's name, as installed
    const char* summary;   // one line: what the program is
    const char* folder;    // the optional folder operand's name ("BOOK-FOLDER"), or nullptr
};

struct Arguments {
    int exit_status = -1;        // >= 0: end at once with it (help, version, a bad line)
    std::string folder = ".";    // where the program's files are looked up
};

// --help and --version print to standard output and give status 0; an
// unknown option or a surplus operand gives a one-line usage error on
// standard error and status 2; a folder that cannot be opened, a message and
// status 1.  `--` ends the options.
Arguments read_arguments(const ProgramUsage& usage, int argc, const char* const* argv);

}  // namespace con
