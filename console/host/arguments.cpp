/*
 * Reads the command line in one pass from left to right, then checks that a folder given there can
 * be listed. The outcome travels in exit_status, which stays -1 when the program is to go on. The
 * first argument that settles the outcome ends the pass, so an unknown option before --help gives
 * the usage error and no help.
 */
#include "console/host/arguments.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "console/files/host_files.h"

#ifndef PROGRAMS_VERSION
// Stands in when the build defines no version, so that --version still has something to print.
#define PROGRAMS_VERSION "unknown"
#endif

namespace con {
namespace {

// For the name "reader" and the folder "BOOK-FOLDER" this gives "reader [--help | --version |
// BOOK-FOLDER]"; without a folder operand the last choice is left out.
std::string synopsis(const ProgramUsage& u) {
    std::string s = std::string(u.name) + " [--help | --version";
    if (u.folder) s += std::string(" | ") + u.folder;
    return s + "]";
}

void print_help(const ProgramUsage& u) {
    std::printf("usage: %s\n%s\n\n", synopsis(u).c_str(), u.summary);
    if (u.folder)
        std::printf("  %-11s the folder that holds BOOK.CFG and the chapters\n"
                    "              (default: the current folder)\n",
                    u.folder);
    std::printf("  --help      show this help and exit\n"
                "  --version   show the version and exit\n\n");
#ifdef _WIN32
    std::printf("The console window must be at least 80 columns by 25 rows.\n");
#else
    std::printf("The terminal must be at least 80 columns by 25 rows. See %s(1).\n", u.name);
#endif
}

int usage_error(const ProgramUsage& u, const char* what, std::string_view arg) {
    // A string_view need not end in a zero byte, so its length goes along as the precision, which
    // printf takes as an int.
    std::fprintf(stderr, "%s: %s '%.*s' (usage: %s)\n", u.name, what, static_cast<int>(arg.size()),
                 arg.data(), synopsis(u).c_str());
    return 2;
}

}  // namespace

Arguments read_arguments(const ProgramUsage& usage, int argc, const char* const* argv) {
    Arguments a;
    bool have_folder = false, options_done = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // Only the first "--" is swallowed; after it, a second one or a name such as "-x" counts
        // as an operand. A lone "-" is an operand too, as the option test asks for more than one
        // character.
        if (!options_done && arg == "--") {
            options_done = true;
        } else if (!options_done && arg == "--help") {
            print_help(usage);
            a.exit_status = 0;
            return a;
        } else if (!options_done && arg == "--version") {
            std::printf("%s %s\n", usage.name, PROGRAMS_VERSION);
            a.exit_status = 0;
            return a;
        } else if (!options_done && arg.size() > 1 && arg[0] == '-') {
            a.exit_status = usage_error(usage, "unknown option", arg);
            return a;
        } else if (usage.folder && !have_folder) {
            a.folder = std::string(arg);
            have_folder = true;
        } else {
            // Reached by a second operand, or by the first when the program takes no folder.
            a.exit_status = usage_error(usage, "unexpected argument", arg);
            return a;
        }
    }
    // The folder must be one that can be listed: the reader looks names up
    // in it ignoring letter case.
    int error = 0;
    // The default "." is not checked here, only a folder the user named.
    if (have_folder && !host_files::folder_lists(a.folder, &error)) {
        std::fprintf(stderr, "%s: cannot open the book folder '%s': %s\n", usage.name,
                     a.folder.c_str(), host_files::describe_error(error).c_str());
        a.exit_status = 1;
    }
    std::fflush(stdout);
    return a;
}

}  // namespace con
