#pragma once
// A ZIP archive read for an EPUB: its central directory, and an entry's
// bytes, stored or deflated (zlib's inflate), with its CRC checked.  Every
// size is bounded before anything is unpacked: an entry says how large it
// is, one that says more than kMaxEntrySize is refused, and one that unpacks
// to more (or less) than it says is damaged, so a ZIP bomb stops at once.
// The archive is read at offsets, from a file or from bytes in memory, and
// never held whole.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "console/files/host_files.h"

namespace vermo::books::zip {

inline constexpr std::uint64_t kMaxEntrySize = 64u << 20;       // bytes an entry may unpack to
inline constexpr std::uint64_t kMaxDirectorySize = 16u << 20;   // bytes of the central directory

struct Entry {
    std::string name;
    std::uint16_t flags = 0, method = 0;
    std::uint32_t crc = 0;
    std::uint64_t packed = 0, size = 0, local_offset = 0;
    bool encrypted() const { return (flags & 1) != 0; }
};

class Archive {
public:
    Archive() = default;
    ~Archive();
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    // `name` in `dir`; false with a message when it is no ZIP archive that
    // can be read.  `shown` names it in the messages.
    bool open_file(const std::string& dir, const std::string& name, std::string& message);
    bool open_bytes(std::shared_ptr<const std::string> bytes, std::string& message);

    const std::vector<Entry>& entries() const { return entries_; }
    // The entry of exactly this name (the first of several), or null.
    const Entry* find(std::string_view name) const;
    // The entry's bytes into `out`, up to `limit` of them: false with a
    // message when it is locked, too large, damaged or cannot be read.
    bool read(const Entry& entry, std::string& out, std::string& message, std::uint64_t limit = kMaxEntrySize);

private:
    using ReadAt = std::function<long long(unsigned char*, std::size_t, std::uint64_t)>;
    bool read_directory(std::string& message);
    bool read_exact(unsigned char* out, std::size_t n, std::uint64_t at);

    ReadAt read_;
    std::uint64_t size_ = 0;
    con::host_files::Handle file_ = con::host_files::kNone;
    std::shared_ptr<const std::string> bytes_;
    std::vector<Entry> entries_;
    std::unordered_map<std::string_view, std::size_t> index_;   // a name's first entry
};

}  // namespace vermo::books::zip
