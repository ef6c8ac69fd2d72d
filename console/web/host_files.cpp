// The files of the web page: the book the page holds (the sample book, or
// a folder chosen from the disc) as the browser's File objects, read as the
// reader asks (web/book_files.js).  A read of bytes not yet at hand waits
// for the browser as a key does (Asyncify), so no file is ever copied
// whole.
#include "console/files/host_files.h"

#include <emscripten.h>

#include <cerrno>
#include <cstring>
#include <string>

// -1 when `name` is not a file of the book in `dir` or cannot be read (as
// one removed since it was chosen).
EM_ASYNC_JS(int, page_file_open, (const char* dir, const char* name, int length), {
    return await Module.page.fileOpen(UTF8ToString(dir), UTF8ToString(name, length));
});
// The entries' names, each ended by a NUL, into `out` when they fit in
// `capacity` (their size and a NUL more); returns their size.
EM_JS(int, page_file_entries, (const char* dir, char* out, int capacity), {
    const text = Module.page.fileEntries(UTF8ToString(dir)).map((n) => n + String.fromCharCode(0)).join("");
    const size = lengthBytesUTF8(text);
    if (size < capacity) stringToUTF8(text, out, capacity);
    return size;
});
EM_JS(int, page_folder_lists, (const char* dir), { return Module.page.folderLists(UTF8ToString(dir)) ? 1 : 0; });
// The bytes read (0 at the end) from the pieces the page has at hand, or -1
// when they do not hold them: most reads, which need no wait.
EM_JS(double, page_file_kept, (int file, unsigned char* out, double size, double offset), {
    const bytes = Module.page.fileKept(file, size, offset);
    if (!bytes) return -1;
    HEAPU8.set(bytes, out);
    return bytes.length;
});
// The same after the page has read there, which waits.  A file that the
// browser can no longer read ends where the reading stopped (0 from there
// on), as a file cut short does on the other hosts.
EM_ASYNC_JS(double, page_file_read, (int file, unsigned char* out, double size, double offset), {
    const bytes = await Module.page.fileRead(file, size, offset);
    if (!bytes) return -1;
    HEAPU8.set(bytes, out);
    return bytes.length;
});
EM_JS(void, page_file_close, (int file), { Module.page.fileClose(file); });

namespace con::host_files {

Handle open_regular(const std::string& dir, std::string_view name) {
    const int file = page_file_open(dir.c_str(), name.data(), static_cast<int>(name.size()));
    return file < 0 ? kNone : file;
}

std::vector<std::string> entries(const std::string& dir) {
    const int size = page_file_entries(dir.c_str(), nullptr, 0);
    std::string text(static_cast<std::size_t>(size) + 1, '\0');
    page_file_entries(dir.c_str(), text.data(), size + 1);
    text.resize(static_cast<std::size_t>(size));
    std::vector<std::string> names;
    for (std::size_t at = 0, end; (end = text.find('\0', at)) != std::string::npos; at = end + 1)
        names.push_back(text.substr(at, end - at));
    return names;
}

bool folder_lists(const std::string& dir, int* error) {
    if (page_folder_lists(dir.c_str())) return true;
    *error = ENOENT;
    return false;
}

long long read_at(Handle file, unsigned char* out, std::size_t size, std::uint64_t offset, int* error) {
    const auto want = static_cast<double>(size), at = static_cast<double>(offset);
    double n = page_file_kept(static_cast<int>(file), out, want, at);
    if (n < 0) n = page_file_read(static_cast<int>(file), out, want, at);
    if (n < 0) *error = EIO;
    return static_cast<long long>(n);
}

void close(Handle file) {
    if (file != kNone) page_file_close(static_cast<int>(file));
}

std::string describe_error(int error) { return std::strerror(error); }

}  // namespace con::host_files
