/*
 * Reads entries out of a ZIP archive held in a file or in memory. Both open functions set read_,
 * one way to fetch bytes at an offset, and size_, then call read_directory, which fills entries_
 * and the name index; an open must therefore succeed before find or read is of use. From there on
 * the code goes through read_exact, which checks offsets against size_ and does not care where the
 * bytes come from. read trusts the directory's sizes only after comparing them with the local
 * header, the archive's length and the unpacked result.
 */
#include "reader/books/zip_archive.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace vermo::books::zip {

namespace {

// Little-endian whatever the host: bytes 34 12 (hex) give 0x1234. The caller must have checked
// that the bytes are there.
std::uint16_t u16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t u32(const unsigned char* p) {
    // Each byte is widened before its shift, since a top byte of 0x80 or more would otherwise
    // reach the sign bit of int.
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

constexpr std::uint32_t kEndSignature = 0x06054b50, kCentralSignature = 0x02014b50, kLocalSignature = 0x04034b50;
constexpr std::size_t kEndSize = 22, kCentralSize = 46, kLocalSize = 30;
// The comment's length is a 16-bit field, so the end record starts at most 22 + 65535 = 65557
// bytes before the end of the comment.
constexpr std::size_t kMaxComment = 0xffff;
constexpr std::size_t kChunk = 64 * 1024;

std::string megabytes(std::uint64_t n) { return std::to_string(n >> 20) + " MB"; }

}  // namespace

Archive::~Archive() { con::host_files::close(file_); }

bool Archive::open_file(const std::string& dir, const std::string& name, std::string& message) {
    file_ = con::host_files::open_regular(dir, name);
    if (file_ == con::host_files::kNone) {
        message = "cannot open '" + name + "'";
        return false;
    }
    const con::host_files::Handle h = file_;
    // May return fewer bytes than asked for; read_exact loops for that reason.
    read_ = [h](unsigned char* out, std::size_t n, std::uint64_t at) {
        int error = 0;
        return con::host_files::read_at(h, out, n, at, &error);
    };
    // The size, found by reading: the host tells none.  The smallest
    // offset that holds no byte.
    unsigned char probe;
    // A read that fails counts as no byte at that offset.
    auto holds = [&](std::uint64_t at) { return read_(&probe, 1, at) == 1; };
    // Doubling finds an offset past the end, then halving closes in on the size. With 5 bytes,
    // offsets 1, 2 and 4 hold and 8 does not; the middles 4, 6 and 5 then leave low = 5. An empty
    // file ends with low = 0.
    std::uint64_t low = 0, high = 1;
    while (high < (std::uint64_t{1} << 46) && holds(high)) high *= 2;
    while (low < high) {
        const std::uint64_t mid = low + (high - low) / 2;
        if (holds(mid)) low = mid + 1;
        else high = mid;
    }
    size_ = low;
    return read_directory(message);
}

bool Archive::open_bytes(std::shared_ptr<const std::string> bytes, std::string& message) {
    // A null pointer becomes an empty string, which read_directory then refuses as too short.
    // Keeping the shared pointer in bytes_ is what keeps the raw pointer inside read_ valid.
    bytes_ = bytes ? std::move(bytes) : std::make_shared<const std::string>();
    const std::string* b = bytes_.get();
    read_ = [b](unsigned char* out, std::size_t n, std::uint64_t at) -> long long {
        if (at >= b->size()) return 0;
        const std::size_t k = std::min<std::size_t>(n, b->size() - static_cast<std::size_t>(at));
        std::memcpy(out, b->data() + at, k);
        return static_cast<long long>(k);
    };
    size_ = b->size();
    return read_directory(message);
}

bool Archive::read_exact(unsigned char* out, std::size_t n, std::uint64_t at) {
    // Compared by subtraction, so a huge offset or length cannot wrap round and pass.
    if (at > size_ || n > size_ - at) return false;
    while (n > 0) {
        const long long got = read_(out, n, at);
        // Zero means the source ended early and a negative value that it failed; both end the
        // loop, which could otherwise run for ever.
        if (got <= 0) return false;
        out += got;
        at += static_cast<std::uint64_t>(got);
        n -= static_cast<std::size_t>(got);
    }
    return true;
}

bool Archive::read_directory(std::string& message) {
    entries_.clear();
    index_.clear();
    if (size_ < kEndSize) {
        message = "it is not an EPUB (no ZIP archive)";
        return false;
    }
    // The end record, found from the end back over a comment.
    const std::uint64_t tail = std::min<std::uint64_t>(size_, kEndSize + kMaxComment);
    std::vector<unsigned char> t(static_cast<std::size_t>(tail));
    if (!read_exact(t.data(), t.size(), size_ - tail)) {
        message = "it cannot be read";
        return false;
    }
    std::size_t end = std::string::npos;
    // Starts at the last place where a whole record fits and goes down to 0 inclusive: with
    // exactly 22 bytes, only i = 0 is tried.
    for (std::size_t i = t.size() - kEndSize + 1; i-- > 0;) {
        // The signature alone could occur by chance inside a comment, so the comment length that
        // follows must also fit in what was read.
        if (u32(&t[i]) == kEndSignature && i + kEndSize + u16(&t[i + 20]) <= t.size()) {
            end = i;
            break;
        }
    }
    if (end == std::string::npos) {
        message = "it is not an EPUB (no ZIP archive)";
        return false;
    }
    const unsigned char* e = &t[end];
    const std::uint32_t count = u16(e + 10), dir_size = u32(e + 12), dir_offset = u32(e + 16);
    if (u16(e + 4) != 0 || u16(e + 6) != 0 || u16(e + 8) != count) {
        message = "it is a ZIP archive split over several files";
        return false;
    }
    // All-ones fields say that the real values stand in a ZIP64 record, so they must not be used
    // as sizes or offsets.
    if (count == 0xffff || dir_size == 0xffffffff || dir_offset == 0xffffffff) {
        message = "it is a ZIP64 archive, larger than an EPUB can be read";
        return false;
    }
    // Tested before the buffer is allocated, and summed in 64 bits because two 32-bit values could
    // wrap.
    if (dir_size > kMaxDirectorySize || std::uint64_t{dir_offset} + dir_size > size_) {
        message = "its ZIP directory is damaged";
        return false;
    }
    std::vector<unsigned char> d(dir_size);
    if (!read_exact(d.data(), d.size(), dir_offset)) {
        message = "its ZIP directory cannot be read";
        return false;
    }
    std::size_t at = 0;
    for (std::uint32_t k = 0; k < count; ++k) {
        if (at + kCentralSize > d.size() || u32(&d[at]) != kCentralSignature) {
            message = "its ZIP directory is damaged";
            return false;
        }
        const unsigned char* c = &d[at];
        const std::size_t name_len = u16(c + 28), extra = u16(c + 30), comment = u16(c + 32);
        // Records vary in length: a name of 8 with no extra field or comment puts the next one 46
        // + 8 = 54 bytes on.
        if (at + kCentralSize + name_len + extra + comment > d.size()) {
            message = "its ZIP directory is damaged";
            return false;
        }
        Entry en;
        en.flags = u16(c + 8);
        en.method = u16(c + 10);
        en.crc = u32(c + 16);
        en.packed = u32(c + 20);
        en.size = u32(c + 24);
        en.local_offset = u32(c + 42);
        en.name.assign(reinterpret_cast<const char*>(c + kCentralSize), name_len);
        entries_.push_back(std::move(en));
        at += kCentralSize + name_len + extra + comment;
    }
    entries_.shrink_to_fit();   // no more moves: the index holds views of the names
    // emplace leaves an existing key alone, so of several entries with one name the first is
    // found.
    for (std::size_t k = 0; k < entries_.size(); ++k) index_.emplace(entries_[k].name, k);
    return true;
}

const Entry* Archive::find(std::string_view name) const {
    const auto it = index_.find(name);
    // The pointer goes into entries_, so it holds only until the archive is opened again or
    // destroyed.
    return it == index_.end() ? nullptr : &entries_[it->second];
}

// Use `out` only after true: a failed read of stored data can leave it filled with unusable bytes.
bool Archive::read(const Entry& entry, std::string& out, std::string& message, std::uint64_t limit) {
    out.clear();
    const std::string what = "'" + entry.name + "' ";
    if (entry.encrypted()) {
        message = what + "is encrypted";
        return false;
    }
    if (entry.method != 0 && entry.method != 8) {
        message = what + "is packed in a way vermo does not read (method " + std::to_string(entry.method) + ")";
        return false;
    }
    if (entry.size > limit) {
        message = what + "unpacks to more than " + megabytes(limit);
        return false;
    }
    unsigned char local[kLocalSize];
    if (!read_exact(local, kLocalSize, entry.local_offset) || u32(local) != kLocalSignature) {
        message = what + "is damaged (no local header)";
        return false;
    }
    // The lengths come from the local header, because its extra field may differ in length from
    // the directory's and the data start right after it.
    const std::size_t name_len = u16(local + 26), extra = u16(local + 28);
    std::string local_name(name_len, '\0');
    if (!read_exact(reinterpret_cast<unsigned char*>(local_name.data()), name_len, entry.local_offset + kLocalSize) ||
        local_name != entry.name) {
        message = what + "is not what the ZIP directory says it is";
        return false;
    }
    std::uint64_t data = entry.local_offset + kLocalSize + name_len + extra;
    if (data > size_ || entry.packed > size_ - data) {
        message = what + "is damaged (it runs past the archive's end)";
        return false;
    }
    if (entry.method == 0 && entry.packed != entry.size) {
        message = what + "is damaged (its sizes differ)";
        return false;
    }
    out.reserve(static_cast<std::size_t>(entry.size));
    std::vector<unsigned char> in(kChunk);
    if (entry.method == 0) {
        out.resize(static_cast<std::size_t>(entry.size));
        if (!read_exact(reinterpret_cast<unsigned char*>(out.data()), out.size(), data)) {
            message = what + "cannot be read";
            return false;
        }
    } else {
        z_stream z{};
        // Negative window bits select raw deflate, since a ZIP entry carries no zlib header or
        // trailer.
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK) {
            message = "zlib could not start";
            return false;
        }
        std::uint64_t left = entry.packed;
        unsigned char buf[kChunk];
        int rc = Z_OK;
        bool too_much = false, unreadable = false;
        while (rc != Z_STREAM_END) {
            if (z.avail_in == 0) {
                if (left == 0) break;
                const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, kChunk));
                if (!read_exact(in.data(), n, data)) {
                    unreadable = true;
                    break;
                }
                // data and left move together, so inflate is never given bytes beyond the entry's
                // packed size.
                data += n;
                left -= n;
                z.next_in = in.data();
                z.avail_in = static_cast<uInt>(n);
            }
            z.next_out = buf;
            z.avail_out = sizeof buf;
            const uInt before = z.avail_in;
            rc = inflate(&z, Z_NO_FLUSH);
            if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) break;
            const std::size_t made = sizeof buf - z.avail_out;
            // Tested before appending, so `out` never outgrows the declared size it reserved.
            if (out.size() + made > entry.size) {   // more than it says: a bomb, or damage
                too_much = true;
                break;
            }
            out.append(reinterpret_cast<const char*>(buf), made);
            if (rc == Z_BUF_ERROR && made == 0 && z.avail_in == before && before != 0) break;   // stuck
        }
        // The loop is left by break and never by return, so zlib's state is released on every
        // path.
        inflateEnd(&z);
        if (unreadable) {
            message = what + "cannot be read";
            return false;
        }
        if (too_much) {
            message = what + "unpacks to more than it says (" + std::to_string(entry.size) + " bytes)";
            out.clear();
            return false;
        }
        // Unpacking to fewer bytes than declared is caught here, even when the stream itself ended
        // properly.
        if (rc != Z_STREAM_END || out.size() != entry.size) {
            message = what + "is damaged (its packed data do not unpack)";
            out.clear();
            return false;
        }
    }
    // The inner call gives zlib's starting value. The length fits uInt, as the directory's size
    // field has 32 bits.
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(out.data()),
                            static_cast<uInt>(out.size()));
    if (crc != entry.crc) {
        message = what + "is damaged (its check sum differs)";
        out.clear();
        return false;
    }
    return true;
}

}  // namespace vermo::books::zip
