#include "console/host/arguments.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "console/files/host_files.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifndef PROGRAMS_VERSION
#define PROGRAMS_VERSION "unknown"
#endif

namespace con {
namespace {

std::string synopsis(const ProgramUsage& u) {
    std::string s = std::string(u.name) + " [--help | --version";
    if (u.folder) s += std::string(" | ") + u.folder;
    return s + "]";
}

void print_help(const ProgramUsage& u) {
    std::printf("usage: %s\n%s\n\n", synopsis(u).c_str(), u.summary);
    if (u.folder)
        std::printf("  %-11s the book: a folder holding BOOK.CFG and the chapter files it\n"
                    "              names, a folder of text files (each a chapter, in name\n"
                    "              order), a text file (chapters from its headings), an EPUB,\n"
                    "              or - for standard input (default: the current folder,\n"
                    "              or standard input when that is a pipe or a file)\n",
                    u.folder);
    std::printf("  --help      show this help and exit\n"
                "  --version   show the version and exit\n\n");
    if (u.folder) {
        const char* n = u.name;
        std::printf("examples:\n"
                    "  %s mybook          a folder with BOOK.CFG, or a folder of text files\n"
                    "  %s novel.txt       a text file\n"
                    "  %s harbour.epub    an EPUB\n",
                    n, n, n);
#ifndef _WIN32
        std::printf("  man ls | %s        the text of a pipe\n"
                    "  %s < notes.txt     a file as standard input\n",
                    n, n);
#endif
        std::printf("\n");
    }
#ifdef _WIN32
    std::printf("The console window must be at least 80 columns by 25 rows.\n");
#else
    std::printf("The terminal must be at least 80 columns by 25 rows. See %s(1).\n", u.name);
#endif
}

int usage_error(const ProgramUsage& u, const char* what, std::string_view arg) {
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
            a.exit_status = usage_error(usage, "unexpected argument", arg);
            return a;
        }
    }
    if (have_folder && a.folder == "-") {
#ifdef _WIN32
        std::fprintf(stderr, "%s: a book from standard input is not read here: name its file\n", usage.name);
        a.exit_status = 2;
        return a;
#else
        a.folder = ".";
        a.from_stdin = true;
        return a;
#endif
    }
#ifndef _WIN32
    // Standard input redirected, as less reads it, while the screen is a
    // terminal (the keys then come from the terminal itself).
    struct stat in {};
    if (usage.folder && !have_folder && fstat(STDIN_FILENO, &in) == 0 &&
        (S_ISFIFO(in.st_mode) || S_ISREG(in.st_mode)) && isatty(STDOUT_FILENO)) {
        a.from_stdin = true;
        return a;
    }
#endif
    // A folder must be one that can be listed: the reader looks names up
    // in it ignoring letter case.  Else a regular file is a book of one.
    int error = 0;
    if (have_folder && !host_files::folder_lists(a.folder, &error)) {
        const std::string path = a.folder;
#ifdef _WIN32
        const std::size_t cut = path.find_last_of("/\\:");
#else
        const std::size_t cut = path.find_last_of('/');
#endif
        std::string dir = cut == std::string::npos ? "." : path.substr(0, cut + 1);
        std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
        const host_files::Handle h = name.empty() ? host_files::kNone : host_files::open_regular(dir, name);
        if (h != host_files::kNone) {
            host_files::close(h);
            a.folder = std::move(dir);
            a.file = std::move(name);
        } else {
            std::fprintf(stderr, "%s: cannot open the book '%s': %s\n", usage.name, path.c_str(),
                         host_files::describe_error(error).c_str());
            a.exit_status = 1;
        }
    }
    std::fflush(stdout);
    return a;
}

}  // namespace con
