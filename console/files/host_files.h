#pragma once
// What a host gives the file reader: finding a directory's entries, opening
// a regular file for reading and reading it at an offset.  The name rules
// and the line rules above it (console/files.h) are the same on every host;
// each host (console/linux, console/windows, console/web) has one
// implementation of this.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace con::host_files {

// A file open for reading, or kNone.
using Handle = std::intptr_t;
constexpr Handle kNone = -1;

// Opens `name` in `dir` for reading when it is a regular file (never a
// directory, a device or a pipe); kNone otherwise.
Handle open_regular(const std::string& dir, std::string_view name);
// The names of `dir`'s entries, in no particular order; empty when it
// cannot be read.
std::vector<std::string> entries(const std::string& dir);
// True when `dir` is a folder whose entries can be read; else false with
// the reason as an errno number in *error.
bool folder_lists(const std::string& dir, int* error);
// An errno number of these functions in the host's own words.
std::string describe_error(int error);
// Reads up to `size` bytes at `offset`: how many were read (0 at the end),
// or -1 with the host's error number in *error.
long long read_at(Handle file, unsigned char* out, std::size_t size, std::uint64_t offset, int* error);
void close(Handle file);

#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
// The folder of the sample book installed with this program (the
// program's prefix/share/vermo/book, as the install lays them out, holding
// a BOOK.CFG), as a full path; "" for a program run from its build.
std::string installed_sample_book();
#endif

}  // namespace con::host_files
