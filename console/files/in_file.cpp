#include "console/files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "console/files/host_files.h"
#include "console/files/names.h"
#include "console/platform/platform.h"

namespace con {
namespace {

// The entries of `dir` other than `name` that match it ignoring case, in
// byte order so that the choice among several never depends on the
// directory's own order.
std::vector<std::string> case_matches(const std::string& dir, std::string_view name) {
    std::vector<std::string> found;
    for (std::string& entry : host_files::entries(dir))
        if (entry != name && same_ignoring_case(entry, name)) found.push_back(std::move(entry));
    std::sort(found.begin(), found.end());
    return found;
}

constexpr unsigned char kCR = 13, kLF = 10, kEndOfFile = 26;

bool ends_text(unsigned char c) { return c == kCR || c == kLF || c == kEndOfFile; }

// Chapters run to many millions of lines, so the bytes that end a line or
// the file are looked for a block of bytes at a time.
#if defined(__SSE2__)
// Bits i of *cr, *lf, *eof: byte p[i] (i < 64) is 13, 10 or 26.  Chapters
// end their lines with LF alone as a rule, so CR and 26 are first looked
// for all together.
[[gnu::always_inline]] inline void masks64(const unsigned char* p, std::uint64_t* cr, std::uint64_t* lf, std::uint64_t* eof) {
    const __m128i vcr = _mm_set1_epi8(static_cast<char>(kCR));
    const __m128i vlf = _mm_set1_epi8(static_cast<char>(kLF));
    const __m128i veof = _mm_set1_epi8(static_cast<char>(kEndOfFile));
    __m128i v[4];
    __m128i rare = _mm_setzero_si128();
    *lf = 0;
    for (int j = 0; j < 4; ++j) {
        v[j] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * j));
        *lf |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v[j], vlf)))) << (16 * j);
        rare = _mm_or_si128(rare, _mm_or_si128(_mm_cmpeq_epi8(v[j], vcr), _mm_cmpeq_epi8(v[j], veof)));
    }
    *cr = *eof = 0;
    if (_mm_movemask_epi8(rare) == 0) return;
    for (int j = 0; j < 4; ++j) {
        const int shift = 16 * j;
        *cr |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v[j], vcr)))) << shift;
        *eof |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v[j], veof)))) << shift;
    }
}
#else
inline void masks64(const unsigned char* p, std::uint64_t* cr, std::uint64_t* lf, std::uint64_t* eof) {
    *cr = *lf = *eof = 0;
    for (int i = 0; i < 64; ++i) {
        *cr |= static_cast<std::uint64_t>(p[i] == kCR) << i;
        *lf |= static_cast<std::uint64_t>(p[i] == kLF) << i;
        *eof |= static_cast<std::uint64_t>(p[i] == kEndOfFile) << i;
    }
}
#endif

// Passes over line ends in [p, end), 64 bytes at a time, while no byte 26
// is among them: a line ends at every CR and at every LF that does not
// follow a CR.  Stops in the block that holds the want-th end: *bit is then
// its place in the block at the pointer returned, else -1.  *count, *after_cr
// and *last go on from one call to the next.
struct ScanState {
    std::uint64_t count = 0;   // line ends passed
    bool after_cr = false;     // the byte before the next is a CR: an LF there belongs to it
    int last = -1;             // the last byte passed, -1 for none
};
template <class Masks>
[[gnu::always_inline]] inline const unsigned char* scan64(const unsigned char* p, const unsigned char* end,
                                                          std::uint64_t want, ScanState* st, int* bit, Masks masks) {
    *bit = -1;
    while (end - p >= 64) {
        std::uint64_t cr, lf, eof;
        masks(p, &cr, &lf, &eof);
        if (eof != 0) break;
        const std::uint64_t ends = cr | (lf & ~((cr << 1) | static_cast<std::uint64_t>(st->after_cr)));
        const auto n = static_cast<std::uint64_t>(__builtin_popcountll(ends));
        if (st->count + n >= want) {
            std::uint64_t e = ends;
            for (std::uint64_t k = st->count + 1; k < want; ++k) e &= e - 1;
            *bit = __builtin_ctzll(e);
            st->count = want;
            return p;
        }
        st->count += n;
        st->after_cr = p[63] == kCR;
        st->last = p[63];
        p += 64;
    }
    return p;
}

using Scan = const unsigned char* (*)(const unsigned char*, const unsigned char*, std::uint64_t, ScanState*, int*);

const unsigned char* scan_portable(const unsigned char* p, const unsigned char* end, std::uint64_t want,
                                   ScanState* st, int* bit) {
    return scan64(p, end, want, st, bit, [](const unsigned char* q, std::uint64_t* cr, std::uint64_t* lf, std::uint64_t* eof) {
        masks64(q, cr, lf, eof);
    });
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same on processors with AVX2, whose population count is one
// instruction and whose compares take 32 bytes: most of today's.  Without
// them the counting costs as much as reading the file.
__attribute__((target("avx2"))) inline std::uint64_t bits64(__m256i lo, __m256i hi) {
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(lo))) |
           static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(hi))) << 32;
}

__attribute__((target("avx2,popcnt"))) inline void masks64_avx2(const unsigned char* p, std::uint64_t* cr,
                                                                 std::uint64_t* lf, std::uint64_t* eof) {
    const __m256i vcr = _mm256_set1_epi8(static_cast<char>(kCR));
    const __m256i vlf = _mm256_set1_epi8(static_cast<char>(kLF));
    const __m256i veof = _mm256_set1_epi8(static_cast<char>(kEndOfFile));
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
    *lf = bits64(_mm256_cmpeq_epi8(a, vlf), _mm256_cmpeq_epi8(b, vlf));
    const __m256i rare = _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(a, vcr), _mm256_cmpeq_epi8(a, veof)),
                                         _mm256_or_si256(_mm256_cmpeq_epi8(b, vcr), _mm256_cmpeq_epi8(b, veof)));
    *cr = *eof = 0;
    if (_mm256_testz_si256(rare, rare)) return;
    *cr = bits64(_mm256_cmpeq_epi8(a, vcr), _mm256_cmpeq_epi8(b, vcr));
    *eof = bits64(_mm256_cmpeq_epi8(a, veof), _mm256_cmpeq_epi8(b, veof));
}

__attribute__((target("avx2,popcnt"))) const unsigned char* scan_avx2(const unsigned char* p,
                                                                       const unsigned char* end, std::uint64_t want,
                                                                       ScanState* st, int* bit) {
    return scan64(p, end, want, st, bit, [](const unsigned char* q, std::uint64_t* cr, std::uint64_t* lf,
                                            std::uint64_t* eof) __attribute__((target("avx2,popcnt"))) {
        masks64_avx2(q, cr, lf, eof);
    });
}

Scan choose_scan() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt") ? scan_avx2 : scan_portable;
}
#else
Scan choose_scan() { return scan_portable; }
#endif

// The first byte in [p, end) that ends a line or the file, else end.
const unsigned char* find_text_end(const unsigned char* p, const unsigned char* end) {
#if defined(__SSE2__)
    const __m128i vcr = _mm_set1_epi8(static_cast<char>(kCR));
    const __m128i vlf = _mm_set1_epi8(static_cast<char>(kLF));
    const __m128i veof = _mm_set1_epi8(static_cast<char>(kEndOfFile));
    for (; end - p >= 16; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, vcr), _mm_cmpeq_epi8(v, vlf)),
                                         _mm_cmpeq_epi8(v, veof));
        const int bits = _mm_movemask_epi8(hit);
        if (bits != 0) return p + __builtin_ctz(static_cast<unsigned>(bits));
    }
#endif
    while (p < end && !ends_text(*p)) ++p;
    return p;
}

}  // namespace

InFile::~InFile() { close(); }

bool InFile::open(std::string_view name) {
    close();
    if (name.empty() || name.find('/') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos)
        return false;
    const std::string& where = platform().directory();
    const std::string dir = where.empty() ? std::string(".") : where;
    host_files::Handle fd = host_files::open_regular(dir, name);
    if (fd == host_files::kNone) {
        for (const std::string& other : case_matches(dir, name)) {
            fd = host_files::open_regular(dir, other);
            if (fd != host_files::kNone) break;
        }
    }
    if (fd == host_files::kNone) return false;
    fd_ = fd;
    decide_encoding();
    return true;
}

// From the first block, read apart (the reads proper begin at the text's
// start).  A read that fails here leaves the file code page 437; the same
// failure is kept when the text is read.
void InFile::decide_encoding() {
    int ignored = 0;
    const long long n = host_files::read_at(fd_, buf_, kBufferSize, 0, &ignored);
    if (n <= 0) return;
    const auto size = static_cast<std::size_t>(n);
    // A character cut by the block's end is whole when the file goes on, and
    // cut when the file ends there, as it does anywhere else.
    unsigned char next = 0;
    const bool more = size == kBufferSize && host_files::read_at(fd_, &next, 1, size, &ignored) == 1;
    const TextKind kind = detect_text_kind(buf_, size, more);
    encoding_ = kind.encoding;
    text_start_ = kind.bom;
    if (text_start_ > 0) seek(text_start_);
}

void InFile::close() {
    host_files::close(fd_);
    fd_ = host_files::kNone;
    error_ = 0;
    eof_ = false;
    encoding_ = TextEncoding::cp437;
    row_width_ = 0;
    text_start_ = 0;
    buf_start_ = 0;
    pos_ = len_ = 0;
}

bool InFile::fill(std::size_t keep) {
    const std::size_t from = len_ - keep;
    if (keep > 0) std::memmove(buf_, buf_ + from, keep);
    buf_start_ += from;
    pos_ = 0;
    len_ = keep;
    if (fd_ == host_files::kNone || eof_ || error_ != 0) return false;
    int error = 0;
    const long long n = host_files::read_at(fd_, buf_ + keep, kBufferSize - keep, buf_start_ + keep, &error);
    if (n < 0) {
        error_ = error != 0 ? error : EIO;
        return false;
    }
    if (n == 0) {
        eof_ = true;
        return false;
    }
    len_ += static_cast<std::size_t>(n);
    return true;
}

int InFile::peek_byte() {
    if (pos_ == len_ && !fill()) return -1;
    return buf_[pos_];
}

int InFile::read_byte() {
    if (pos_ == len_ && !fill()) return -1;
    return buf_[pos_++];
}

bool InFile::at_end() {
    int c = peek_byte();
    return c < 0 || c == 26;
}

void InFile::pass_line_end() {
    const int c = peek_byte();
    if (c < 0 || c == kEndOfFile) return;
    ++pos_;
    if (c == kCR && peek_byte() == kLF) ++pos_;
}

// A row is worked out whole, so its bytes are brought into the block first.
std::size_t InFile::read_row(char* out, std::size_t max) {
    while (len_ - pos_ < kRowLookahead && fill(len_ - pos_)) {
    }
    const unsigned char* p = buf_ + pos_;
    const Row row = utf8_row(p, buf_ + len_, row_width_);
    const Decoded d = decode_utf8_line(p, p + row.used, out, max, false, 0);
    pos_ += row.used;
    if (row.line_ends) pass_line_end();
    return d.stored;
}

void InFile::skip_row() {
    while (len_ - pos_ < kRowLookahead && fill(len_ - pos_)) {
    }
    // A line of no more bytes than the row has columns, and no tab, is
    // one row whatever its characters: found by its end alone.
    const unsigned char* const start = buf_ + pos_;
    const unsigned char* const stop = std::min<const unsigned char*>(buf_ + len_, start + row_width_ + 1);
    const unsigned char* const line_end = find_text_end(start, stop);
    if (line_end != stop && !std::memchr(start, '\t', static_cast<std::size_t>(line_end - start))) {
        pos_ = static_cast<std::size_t>(line_end - buf_);
        pass_line_end();
        return;
    }
    const Row row = utf8_row(start, buf_ + len_, row_width_);
    pos_ += row.used;
    if (row.line_ends) pass_line_end();
}

std::size_t InFile::read_line(char* out, std::size_t max) {
    return in_rows() ? read_row(out, max) : read_whole_line(out, max);
}

std::size_t InFile::read_whole_line(char* out, std::size_t max) {
    std::size_t stored = 0;
    for (;;) {
        if (pos_ == len_ && !fill()) return stored;
        const unsigned char* start = buf_ + pos_;
        const unsigned char* end = buf_ + len_;
        const unsigned char* p;
        if (encoding_ == TextEncoding::utf8 && stored < max) {
            // The decoding finds the line's end as it goes.
            const Decoded d = decode_utf8_line(start, end, out + stored, max - stored, !eof_ && error_ == 0, stored);
            stored += d.stored;
            p = start + d.used;
            if (stored < max && p != end && !ends_text(*p)) {
                // A character that the block's end cuts: decoded with the
                // rest of its bytes, from the next block.
                pos_ = static_cast<std::size_t>(p - buf_);
                fill(static_cast<std::size_t>(end - p));
                continue;
            }
            if (stored == max) p = find_text_end(p, end);
        } else {
            p = find_text_end(start, end);
            const std::size_t take = std::min(static_cast<std::size_t>(p - start), max - stored);
            if (take > 0) {
                std::memcpy(out + stored, start, take);
                stored += take;
            }
        }
        pos_ = static_cast<std::size_t>(p - buf_);
        if (p == end) continue;   // the line goes on in the next block
        if (*p == 26) return stored;   // the file ends here; the 26 stays unread
        ++pos_;
        if (*p == 13 && peek_byte() == 10) ++pos_;
        return stored;
    }
}

std::string InFile::read_line_bytes(std::size_t max) {
    // No character takes more than four bytes, so that many are enough for
    // `max` of them; the rest of a long line is passed over unkept.
    const std::size_t keep = encoding_ == TextEncoding::utf8 ? 4 * max : max;
    std::string line;
    int c = peek_byte();
    for (; c >= 0 && !ends_text(static_cast<unsigned char>(c)) && line.size() < keep; c = peek_byte()) {
        line += static_cast<char>(c);
        read_byte();
    }
    if (c >= 0 && !ends_text(static_cast<unsigned char>(c)))
        read_whole_line(nullptr, 0);
    else
        pass_line_end();
    const auto* bytes = reinterpret_cast<const unsigned char*>(line.data());
    line.resize(encoding_ == TextEncoding::utf8 ? utf8_prefix_bytes(bytes, line.size(), max)
                                                : std::min(line.size(), max));
    return line;
}

std::uint64_t InFile::skip_lines(std::uint64_t n) {
    if (in_rows()) {
        std::uint64_t done = 0;
        for (; done < n && !at_end(); ++done) skip_row();
        return done;
    }
    static const Scan scan = choose_scan();
    ScanState st;
    std::uint64_t& done = st.count;
    bool& after_cr = st.after_cr;
    int& last = st.last;
    while (done < n) {
        if (pos_ == len_ && !fill()) break;
        const unsigned char* p = buf_ + pos_;
        const unsigned char* const end = buf_ + len_;
        int bit = -1;
        p = scan(p, end, n, &st, &bit);
        if (bit >= 0) {
            pos_ = static_cast<std::size_t>(p - buf_) + static_cast<std::size_t>(bit) + 1;
            if (p[bit] == kCR && peek_byte() == kLF) ++pos_;
            return n;
        }
        // The rest of the block byte by byte.
        for (; p < end; ++p) {
            const unsigned char c = *p;
            if (c == kEndOfFile) {
                pos_ = static_cast<std::size_t>(p - buf_);   // the 26 stays unread
                return done + (last >= 0 && last != kCR && last != kLF);
            }
            const bool line_end = c == kCR || (c == kLF && !after_cr);
            after_cr = c == kCR;
            last = c;
            if (line_end && ++done == n) {
                pos_ = static_cast<std::size_t>(p - buf_) + 1;
                if (c == kCR && peek_byte() == kLF) ++pos_;
                return n;
            }
        }
        pos_ = len_;
    }
    // The physical end: a last line without a line end counts too.
    return done + (done < n && last >= 0 && last != kCR && last != kLF);
}

void InFile::seek(std::uint64_t offset) {
    if (fd_ == host_files::kNone) return;
    if (offset < text_start_) offset = text_start_;
    if (offset >= buf_start_ && offset <= buf_start_ + len_) {
        pos_ = static_cast<std::size_t>(offset - buf_start_);
        return;
    }
    buf_start_ = offset;
    pos_ = len_ = 0;
    eof_ = false;
}

}  // namespace con
