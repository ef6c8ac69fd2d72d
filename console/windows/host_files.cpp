// The file reader's host on Windows: names turned to UTF-16 at CreateFileW,
// and nothing opened that is not a regular file in the book's own folder: no
// reserved device name, no name that reaches elsewhere (device_names.h), no
// reparse point (a symbolic link, a junction), no device or pipe.
#include "console/files/host_files.h"

#include <windows.h>

#include <cerrno>
#include <cstring>
#include <iterator>

#include "console/screen/cp437.h"
#include "console/windows/device_names.h"
#include "console/windows/wide_text.h"

namespace con::host_files {
namespace {

// The reason as the errno number the reader's messages use.
int errno_for(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return EACCES;
    case ERROR_DIRECTORY: return ENOTDIR;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    default: return EIO;
    }
}

// A name from a code page 437 BOOK.CFG is no UTF-8.  Windows holds the
// names of a PC's disc as Unicode, so its bytes are taken as the code
// page's characters: CAF\x90.TXT finds CAFÉ.TXT.
std::wstring name_to_wide(std::string_view name) {
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name.data(), static_cast<int>(name.size()), nullptr, 0) > 0)
        return windows::to_wide(name);
    std::wstring wide;
    for (const char c : name) wide += static_cast<wchar_t>(cp437_to_unicode(static_cast<std::uint8_t>(c)));
    return wide;
}

std::wstring in_folder(const std::string& dir, std::string_view name) {
    std::wstring path = windows::to_wide(dir);
    if (!path.empty() && path.back() != L'\\' && path.back() != L'/') path += L'\\';
    return path + name_to_wide(name);
}

}  // namespace

Handle open_regular(const std::string& dir, std::string_view name) {
    if (name.empty() || windows::unsafe_file_name(name)) return kNone;
    // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself, never what it
    // names; the checks below then turn it away.
    HANDLE h = CreateFileW(in_folder(dir, name).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) return kNone;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool regular = GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, &info) &&
                         !(info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
    if (!regular) {
        CloseHandle(h);
        return kNone;
    }
    return reinterpret_cast<Handle>(h);
}

std::vector<std::string> entries(const std::string& dir) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found{};
    HANDLE h = FindFirstFileW(in_folder(dir, "*").c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
        names.push_back(windows::to_utf8(found.cFileName));
    } while (FindNextFileW(h, &found));
    FindClose(h);
    return names;
}

bool folder_lists(const std::string& dir, int* error) {
    WIN32_FIND_DATAW found{};
    HANDLE h = FindFirstFileW(in_folder(dir, "*").c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD e = GetLastError();
        // A file given as the folder is no missing folder.
        const DWORD attributes = GetFileAttributesW(windows::to_wide(dir).c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY))
            *error = ENOTDIR;
        else
            *error = errno_for(e == ERROR_FILE_NOT_FOUND ? ERROR_PATH_NOT_FOUND : e);
        return false;
    }
    FindClose(h);
    return true;
}

// In the words Windows has for its own error (in the user's language).
std::string describe_error(int error) {
    DWORD code = 0;
    switch (error) {
    case ENOENT: code = ERROR_PATH_NOT_FOUND; break;
    case ENOTDIR: code = ERROR_DIRECTORY; break;
    case EACCES: code = ERROR_ACCESS_DENIED; break;
    case ENOMEM: code = ERROR_NOT_ENOUGH_MEMORY; break;
    default: return std::strerror(error);
    }
    wchar_t text[256];
    DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                             static_cast<DWORD>(std::size(text)), nullptr);
    while (n > 0 && (text[n - 1] == L'\r' || text[n - 1] == L'\n' || text[n - 1] == L' ')) --n;
    if (n == 0) return std::strerror(error);
    return windows::to_utf8(std::wstring_view(text, n));
}

long long read_at(Handle file, unsigned char* out, std::size_t size, std::uint64_t offset, int* error) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    const DWORD want = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    if (ReadFile(reinterpret_cast<HANDLE>(file), out, want, &got, &at)) return got;
    const DWORD e = GetLastError();
    if (e == ERROR_HANDLE_EOF) return 0;
    *error = errno_for(e);
    return -1;
}

void close(Handle file) {
    if (file != kNone) CloseHandle(reinterpret_cast<HANDLE>(file));
}

}  // namespace con::host_files
