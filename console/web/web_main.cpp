// The web page's module: one of the programs, named by the page, run in the
// book folder it names (vermo's; the others read no files), with the book
// file of that folder it names, when the book is one file.
#include <cstdio>

#include "console/console.h"
#include "console/platform/linked_programs.h"
#include "console/web/web_platform.h"

int main(int argc, char** argv) {
    const auto programs = con::linked_programs();
    const char* name = argc > 1 ? argv[1] : "";
    auto it = programs.find(name);
    if (it == programs.end()) {
        std::fprintf(stderr, "no program named \"%s\"\n", name);
        return 2;
    }
    con::set_book(argc > 3 ? argv[3] : "", nullptr);
    con::web::run_web(it->second, argc > 2 ? argv[2] : "/");
}
