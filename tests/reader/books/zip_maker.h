/*
 * Builds a whole ZIP archive as one string of bytes. archive() goes through the entries once,
 * adding each local header and its data to one string and the matching central directory record to
 * another, then joins the two and closes with the end record. Numbers go through put16 and put32,
 * low byte first as ZIP wants them. The spoiling fields change only what the headers say, so the
 * packed data itself stays whole.
 */
#pragma once
// ZIP archives made in memory for the book tests: entries stored or
// deflated (zlib), each of which a test may spoil on purpose.
#include <zlib.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zipmaker {

struct Entry {
    Entry(std::string n, std::string d, bool packed = true)
        : name(std::move(n)), data(std::move(d)), deflate(packed) {}
    std::string name;
    std::string data;
    bool deflate = true;
    // Spoiling: a size written other than the true one, a wrong CRC, a
    // different name in the local header, the encryption flag.
    long long said_size = -1;
    bool bad_crc = false;
    std::string local_name;
    bool encrypted = false;
};

inline void put16(std::string& s, unsigned v) {
    s += static_cast<char>(v & 0xff);
    s += static_cast<char>((v >> 8) & 0xff);
}
inline void put32(std::string& s, std::uint32_t v) {
    put16(s, v & 0xffff);
    put16(s, v >> 16);
}

inline std::string deflated(const std::string& data) {
    z_stream z{};
    // Negative window bits make raw deflate data without zlib's header and trailer, which is what
    // ZIP's method 8 holds.
    deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives room for the worst case, so a single deflate call with Z_FINISH
    // completes.
    std::string out(deflateBound(&z, data.size()) + 16, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

inline std::string archive(const std::vector<Entry>& entries) {
    std::string out, dir;
    for (const Entry& e : entries) {
        const std::string packed = e.deflate ? deflated(e.data) : e.data;
        // ZIP's CRC covers the data before packing.
        std::uint32_t crc = static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size())));
        if (e.bad_crc) crc ^= 1;
        // Any negative said_size means the true size, so 0 can be claimed too. The packed size is
        // always true.
        const std::uint32_t size = e.said_size >= 0 ? static_cast<std::uint32_t>(e.said_size)
                                                    : static_cast<std::uint32_t>(e.data.size());
        // Bit 0 marks encryption, bit 11 says names are UTF-8.
        const unsigned flags = (e.encrypted ? 1 : 0) | 0x800;
        const std::string local_name = e.local_name.empty() ? e.name : e.local_name;
        // Must be taken before the header is added: the directory points to its first byte.
        const std::uint32_t offset = static_cast<std::uint32_t>(out.size());
        put32(out, 0x04034b50);
        put16(out, 20);
        put16(out, flags);
        put16(out, e.deflate ? 8 : 0);
        put32(out, 0);
        put32(out, crc);
        put32(out, static_cast<std::uint32_t>(packed.size()));
        put32(out, size);
        put16(out, static_cast<unsigned>(local_name.size()));
        put16(out, 0);
        out += local_name;
        out += packed;
        put32(dir, 0x02014b50);
        put16(dir, 20);
        put16(dir, 20);
        put16(dir, flags);
        put16(dir, e.deflate ? 8 : 0);
        put32(dir, 0);
        put32(dir, crc);
        put32(dir, static_cast<std::uint32_t>(packed.size()));
        put32(dir, size);
        put16(dir, static_cast<unsigned>(e.name.size()));
        put16(dir, 0);
        put16(dir, 0);
        put16(dir, 0);
        put16(dir, 0);
        put32(dir, 0);
        put32(dir, offset);
        dir += e.name;
    }
    const std::uint32_t dir_offset = static_cast<std::uint32_t>(out.size());
    out += dir;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, static_cast<unsigned>(entries.size()));
    put16(out, static_cast<unsigned>(entries.size()));
    put32(out, static_cast<std::uint32_t>(dir.size()));
    put32(out, dir_offset);
    put16(out, 0);
    return out;
}

}  // namespace zipmaker
