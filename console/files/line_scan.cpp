/*
 * Turns 64 bytes at a time into bit masks, one bit per byte, and finds and counts line ends on
 * those bits. A mask function builds the masks, line_ends reduces them to one bit per line end,
 * and the two pass loops count these and carry over what a block boundary cuts. The loops are
 * templates over the mask function, so the AVX2, SSE2 and plain variants share one logic. Both
 * passes leave a tail of fewer than 64 bytes to the caller, while find_text_end searches its whole
 * range.
 */
#include "console/files/line_scan.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace con::line_scan {
namespace {

// Bits i of m.cr, m.lf, m.stop: byte p[i] (i < 64) is 13, 10 or 26 (or,
// with Tabs, a tab).  Chapters end their lines with LF alone as a rule, so
// the rest are first looked for all together.
struct Masks {
    std::uint64_t cr, lf, stop;
};

#if defined(__SSE2__)
// Gathers the CR and stop compares of all four vectors into `rare` and extracts their bits only
// when one of them hit, so a block with nothing but LF ends pays for a single mask.
template <bool Tabs>
[[gnu::always_inline]] inline Masks masks64(const unsigned char* p) {
    const __m128i vcr = _mm_set1_epi8(static_cast<char>(kCR));
    const __m128i vlf = _mm_set1_epi8(static_cast<char>(kLF));
    const __m128i veof = _mm_set1_epi8(static_cast<char>(kEndOfFile));
    const __m128i vtab = _mm_set1_epi8(static_cast<char>(kTab));
    __m128i v[4];
    __m128i rare = _mm_setzero_si128();
    Masks m{0, 0, 0};
    const auto bits = [](__m128i x) { return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(x))); };
    const auto stops = [&](__m128i x) {
        __m128i s = _mm_cmpeq_epi8(x, veof);
        if constexpr (Tabs) s = _mm_or_si128(s, _mm_cmpeq_epi8(x, vtab));
        return s;
    };
    for (int j = 0; j < 4; ++j) {
        // The unaligned load lets a block start at any address, as the passes begin wherever the
        // caller stands.
        v[j] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * j));
        // Vector j supplies bits 16*j to 16*j+15: an LF at byte 5 of vector 2 becomes bit 37.
        m.lf |= bits(_mm_cmpeq_epi8(v[j], vlf)) << (16 * j);
        rare = _mm_or_si128(rare, _mm_or_si128(_mm_cmpeq_epi8(v[j], vcr), stops(v[j])));
    }
    if (_mm_movemask_epi8(rare) == 0) return m;
    for (int j = 0; j < 4; ++j) {
        m.cr |= bits(_mm_cmpeq_epi8(v[j], vcr)) << (16 * j);
        m.stop |= bits(stops(v[j])) << (16 * j);
    }
    return m;
}
#else
template <bool Tabs>
inline Masks masks64(const unsigned char* p) {
    Masks m{0, 0, 0};
    for (int i = 0; i < 64; ++i) {
        // The comparison is widened to 64 bits before the shift, since i runs to 63 and would
        // overflow an int.
        m.cr |= static_cast<std::uint64_t>(p[i] == kCR) << i;
        m.lf |= static_cast<std::uint64_t>(p[i] == kLF) << i;
        m.stop |= static_cast<std::uint64_t>(p[i] == kEndOfFile || (Tabs && p[i] == kTab)) << i;
    }
    return m;
}
#endif

// The line ends among the block's bits: every CR, every LF not after one.
[[gnu::always_inline]] inline std::uint64_t line_ends(const Masks& m, bool after_cr) {
    // Shifting the CR bits up by one marks the bytes right after a CR, and an LF there is dropped.
    // For "a CR LF b LF", cr has bit 1 and lf bits 2 and 4, which leaves ends at 1 and 4. A CR at
    // bit 63 is shifted out, so the next block must learn of it through after_cr.
    return m.cr | (m.lf & ~((m.cr << 1) | static_cast<std::uint64_t>(after_cr)));
}

// The place of set bit k (from 0) of e, which has more than k.
[[gnu::always_inline]] inline int nth_bit(std::uint64_t e, std::uint64_t k) {
    // Each step clears the lowest set bit: for e = 10110 in binary and k = 1, 10100 remains and
    // the answer is 2. The count of trailing zeros is undefined for 0, hence the need for more
    // than k bits.
    for (; k > 0; --k) e &= e - 1;
    return __builtin_ctzll(e);
}

// Counts whole blocks by population count and looks for a single bit only in the block where the
// count reaches `want`. `want` must be above st->count on entry, because want - st->count - 1 is
// unsigned and is used as a bit index.
template <class Get>
[[gnu::always_inline]] inline const unsigned char* pass_line_ends_with(const unsigned char* p, const unsigned char* end,
                                                                      std::uint64_t want, State* st, int* bit, Get get) {
    *bit = -1;
    while (end - p >= 64) {
        const Masks m = get(p);
        // Leaves before anything of this block is counted, so *st describes exactly the bytes
        // before the returned pointer.
        if (m.stop != 0) break;
        const std::uint64_t ends = line_ends(m, st->after_cr);
        const auto n = static_cast<std::uint64_t>(__builtin_popcountll(ends));
        if (st->count + n >= want) {
            *bit = nth_bit(ends, want - st->count - 1);
            // Only the count moves here: after_cr and last still describe the byte before this
            // block, and p is not advanced, so that *bit counts from the returned pointer.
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

// Measures only the line that enters each block, from `since` and the first end's position, and
// takes the other ends by count. The results change only once a block is accepted, so on a stop
// they describe the blocks before it.
template <class Get>
[[gnu::always_inline]] inline ShortLines pass_short_lines_with(const unsigned char* p, const unsigned char* end,
                                                              std::size_t width, std::uint64_t want, Get get) {
    ShortLines r;
    // Ends at bits 0 and 63 enclose a line of 62 bytes that no later test measures; with a width
    // of 40 it would be passed as short.
    if (width < 64) return r;   // a line within one block could be longer
    std::size_t since = 0;      // bytes of the line in progress before the block
    bool after_cr = false;
    for (; end - p >= 64 && r.lines < want; p += 64) {
        const Masks m = get(p);
        if (m.stop != 0) break;
        const std::uint64_t ends = line_ends(m, after_cr);
        if (ends == 0) {
            since += 64;
            // A line can prove too long before its end is seen: with a width of 80, two blocks
            // without an end make 128 bytes.
            if (since > width) {
                r.long_next = true;
                break;
            }
            continue;
        }
        // Lines within the block are shorter than it; only the one that
        // comes into it may be long.
        if (since + static_cast<std::size_t>(__builtin_ctzll(ends)) > width) {
            r.long_next = true;
            break;
        }
        const auto n = static_cast<std::uint64_t>(__builtin_popcountll(ends));
        if (r.lines + n >= want) {
            // The loop condition keeps r.lines below `want`, so the index cannot wrap; a `want` of
            // 0 never enters the loop.
            r.last_end = p + nth_bit(ends, want - r.lines - 1);
            r.lines = want;
            return r;
        }
        r.lines += n;
        const int last = 63 - __builtin_clzll(ends);
        r.last_end = p + last;
        // The bytes after the last end begin the next line: a last end at bit 60 leaves 3 of them.
        since = static_cast<std::size_t>(63 - last);
        after_cr = p[63] == kCR;
    }
    return r;
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same on processors with AVX2, whose population count is one
// instruction and whose compares take 32 bytes: most of today's.  Without
// them the counting costs as much as reading the file.
__attribute__((target("avx2"))) inline std::uint64_t bits64(__m256i lo, __m256i hi) {
    // The mask of 32 bytes fills a whole int, sign bit included. Without the step through
    // uint32_t, a hit at byte 31 would be sign-extended over the bits of the upper half.
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(lo))) |
           static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(hi))) << 32;
}

template <bool Tabs>
__attribute__((target("avx2,popcnt"))) inline Masks masks64_avx2(const unsigned char* p) {
    const __m256i vcr = _mm256_set1_epi8(static_cast<char>(kCR));
    const __m256i vlf = _mm256_set1_epi8(static_cast<char>(kLF));
    const __m256i veof = _mm256_set1_epi8(static_cast<char>(kEndOfFile));
    const __m256i vtab = _mm256_set1_epi8(static_cast<char>(kTab));
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
    Masks m{0, bits64(_mm256_cmpeq_epi8(a, vlf), _mm256_cmpeq_epi8(b, vlf)), 0};
    __m256i sa = _mm256_cmpeq_epi8(a, veof), sb = _mm256_cmpeq_epi8(b, veof);
    if constexpr (Tabs) {
        sa = _mm256_or_si256(sa, _mm256_cmpeq_epi8(a, vtab));
        sb = _mm256_or_si256(sb, _mm256_cmpeq_epi8(b, vtab));
    }
    const __m256i ca = _mm256_cmpeq_epi8(a, vcr), cb = _mm256_cmpeq_epi8(b, vcr);
    const __m256i rare = _mm256_or_si256(_mm256_or_si256(ca, sa), _mm256_or_si256(cb, sb));
    if (_mm256_testz_si256(rare, rare)) return m;
    m.cr = bits64(ca, cb);
    m.stop = bits64(sa, sb);
    return m;
}

// The shared loop is inlined here and so compiled for this function's target, which makes its
// population count one instruction. The lambda repeats the target so that the AVX2 mask function
// can be inlined into it.
__attribute__((target("avx2,popcnt"))) const unsigned char* pass_line_ends_avx2(const unsigned char* p,
                                                                                 const unsigned char* end,
                                                                                 std::uint64_t want, State* st,
                                                                                 int* bit) {
    return pass_line_ends_with(p, end, want, st, bit,
                               [](const unsigned char* q) __attribute__((target("avx2,popcnt"))) { return masks64_avx2<false>(q); });
}

__attribute__((target("avx2,popcnt"))) ShortLines pass_short_lines_avx2(const unsigned char* p, const unsigned char* end,
                                                                         std::size_t width, std::uint64_t want) {
    return pass_short_lines_with(p, end, width, want,
                                 [](const unsigned char* q) __attribute__((target("avx2,popcnt"))) { return masks64_avx2<true>(q); });
}

// Asks for both features because the AVX2 functions are compiled to use both, and keeps the answer
// in a static so that the processor is queried once.
bool have_avx2() {
    static const bool yes = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
    }();
    return yes;
}
#endif

}  // namespace

const unsigned char* pass_line_ends(const unsigned char* p, const unsigned char* end, std::uint64_t want, State* st,
                                    int* bit) {
#if defined(__x86_64__) && defined(__GNUC__)
    if (have_avx2()) return pass_line_ends_avx2(p, end, want, st, bit);
#endif
    return pass_line_ends_with(p, end, want, st, bit, [](const unsigned char* q) { return masks64<false>(q); });
}

ShortLines pass_short_lines(const unsigned char* p, const unsigned char* end, std::size_t width, std::uint64_t want) {
#if defined(__x86_64__) && defined(__GNUC__)
    if (have_avx2()) return pass_short_lines_avx2(p, end, width, want);
#endif
    // The mask with tabs is used here, unlike in pass_line_ends, because a tab can fill more
    // columns than the one byte it takes.
    return pass_short_lines_with(p, end, width, want, [](const unsigned char* q) { return masks64<true>(q); });
}

const unsigned char* find_text_end(const unsigned char* p, const unsigned char* end) {
#if defined(__SSE2__)
    const __m128i vcr = _mm_set1_epi8(static_cast<char>(kCR));
    const __m128i vlf = _mm_set1_epi8(static_cast<char>(kLF));
    const __m128i veof = _mm_set1_epi8(static_cast<char>(kEndOfFile));
    // Only full vectors inside the range are loaded, so nothing at or past `end` is read; the loop
    // below takes the last bytes one by one.
    for (; end - p >= 16; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, vcr), _mm_cmpeq_epi8(v, vlf)),
                                         _mm_cmpeq_epi8(v, veof));
        const int bits = _mm_movemask_epi8(hit);
        // The lowest set bit is the earliest hit: bits 3 and 9 set give p + 3.
        if (bits != 0) return p + __builtin_ctz(static_cast<unsigned>(bits));
    }
#endif
    while (p < end && !ends_text(*p)) ++p;
    return p;
}

}  // namespace con::line_scan
