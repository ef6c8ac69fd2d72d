/*
 * Gives a fuzz target a folder of its own and turns raw bytes into readable text. Each name
 * written is remembered, because the destructor unlinks just those names and rmdir removes only an
 * empty folder.
 */
#include "tests/support/fuzz_support.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace fuzz {

Scratch::Scratch() {
    std::string tmpl = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    tmpl += "/pcprograms-fuzz-XXXXXX";
    // mkdtemp replaces the X's in place, so it needs the string's own writable buffer.
    const char* made = ::mkdtemp(tmpl.data());
    if (!made) {
        std::perror("mkdtemp");
        std::abort();
    }
    path_ = made;
}

Scratch::~Scratch() {
    for (const std::string& f : written_) ::unlink((path_ + "/" + f).c_str());
    ::rmdir(path_.c_str());
}

void Scratch::write(const std::string& name, std::string_view bytes) {
    ::unlink((path_ + "/" + name).c_str());
    std::ofstream out(path_ + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "cannot write %s/%s\n", path_.c_str(), name.c_str());
        std::abort();
    }
    // A rewritten name is listed once, so the list doesn't grow with repeated runs.
    for (const std::string& f : written_)
        if (f == name) return;
    written_.push_back(name);
}

std::string printable(std::string_view s) {
    std::string out;
    for (unsigned char c : s) {
        // A backslash is escaped too, as \x5c, so literal text can't pass for an escape.
        if (c >= 32 && c < 127 && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        }
    }
    return out;
}

}  // namespace fuzz
