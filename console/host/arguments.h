#pragma once
// A program's command line, read before the terminal is touched: --help and
// --version, and the book folder the reader may be given.
#include <string>

namespace con {

struct ProgramUsage {
    const char* name;      // the program's name, as installed
    const char* summary;   // one line: what the program is
    const char* folder;    // the optional book operand's name ("BOOK"), or nullptr
};

struct Arguments {
    int exit_status = -1;        // >= 0: end at once with it (help, version, a bad line)
    std::string folder = ".";    // where the program's files are looked up
    std::string file;            // a book file in `folder` named by the operand, else empty
    bool from_stdin = false;     // the book is standard input's text ("-", or a pipe or file there)
};

// --help and --version print to standard output and give status 0; an
// unknown option or a surplus operand gives a one-line usage error on
// standard error and status 2; a book that is neither a folder that can be
// listed nor a regular file that opens, a message and status 1.  `--` ends
// the options.  The operand "-", or none while standard input is a pipe or
// a file and standard output a terminal, reads the book from standard
// input (not on Windows, where the keys come from the console's input).
Arguments read_arguments(const ProgramUsage& usage, int argc, const char* const* argv);

}  // namespace con
