#include "console/screen/utf8_text.h"

#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "console/screen/cp437.h"
#include "console/screen/latin_letters.h"
#include "console/screen/unicode_text.h"

namespace con {
namespace {

constexpr int kInvalid = 0;   // the bytes at p begin no sequence
constexpr int kCut = -1;      // they begin one that `end` cuts short

// The valid sequence at p: its length (1-4), the character in *ch.  Only the
// shortest form of a character up to U+10FFFF, no surrogate, is valid.
int sequence_at(const unsigned char* p, const unsigned char* end, char32_t* ch) {
    const unsigned char b = p[0];
    if (b < 0x80) {
        *ch = b;
        return 1;
    }
    int len;
    char32_t c;
    unsigned char lo = 0x80, hi = 0xBF;   // the range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
        len = 2;
        c = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        len = 3;
        c = b & 0x0F;
        if (b == 0xE0) lo = 0xA0;   // shorter forms
        if (b == 0xED) hi = 0x9F;   // surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        len = 4;
        c = b & 0x07;
        if (b == 0xF0) lo = 0x90;   // shorter forms
        if (b == 0xF4) hi = 0x8F;   // beyond U+10FFFF
    } else {
        return kInvalid;
    }
    for (int k = 1; k < len; ++k) {
        if (p + k == end) return kCut;
        const unsigned char t = p[k];
        if (t < lo || t > hi) return kInvalid;
        lo = 0x80;
        hi = 0xBF;
        c = (c << 6) | (t & 0x3F);
    }
    *ch = c;
    return len;
}

bool is_space(char32_t c) {
    return c == 0x00A0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200B) || c == 0x202F || c == 0x205F ||
           c == 0x3000 || c == 0xFEFF;
}

std::uint8_t text_char(char32_t c) {
    if (c < 0x80) return static_cast<std::uint8_t>(c);   // ASCII is itself
    switch (c) {
    case 0x2018: case 0x2019: case 0x201A: case 0x201B: case 0x2032: case 0x2035:
        return '\'';
    case 0x201C: case 0x201D: case 0x201E: case 0x201F: case 0x2033: case 0x2036:
        return '"';
    case 0x00AD: case 0x2010: case 0x2011: case 0x2012: case 0x2013: case 0x2014: case 0x2015: case 0x2212:
        return '-';
    case 0x2026:
        return kEllipsis;
    case 0x2039:
        return '<';
    case 0x203A:
        return '>';
    // Their codes are CR and LF, which a line never holds (they end it):
    // the nearest glyph stands in.
    case 0x266A:
        return 14;   // ♪ as ♫
    case 0x25D9:
        return 8;    // ◙ as ◘
    default:
        break;
    }
    if (is_space(c)) return ' ';
    int code = unicode_to_cp437(c);
    if (code < 0) code = cp437_for_latin_letter(c);
    return code >= 0 ? static_cast<std::uint8_t>(code) : kNoGlyph;
}

// text_char for every character below kCp437GlyphsEnd, where the stand-ins
// lie too: worked out once, so a file's every character costs one look-up.
constexpr char32_t kTableSize = kCp437GlyphsEnd;

[[gnu::always_inline]] inline const std::array<std::uint8_t, kTableSize>& text_table() {
    static const auto table = [] {
        std::array<std::uint8_t, kTableSize> t{};
        for (char32_t c = 0; c < kTableSize; ++c) t[c] = text_char(c);
        return t;
    }();
    return table;
}

// The bytes that end a line or the file, where decoding stops.
bool ends_text(unsigned char b) { return b == 13 || b == 10 || b == 26; }

constexpr unsigned char kTab = 9;
bool is_blank(unsigned char b) { return b == ' ' || b == kTab; }

// The columns a character at `column` takes in a row of `width`: a tab up
// to the next multiple of kTabWidth, cut by the row's end.
std::size_t columns_of(unsigned char b, std::size_t column, std::size_t width) {
    if (b != kTab) return 1;
    const std::size_t next = (column / kTabWidth + 1) * kTabWidth;
    return (next < width ? next : width) - column;
}

// A tab's blanks from out on, out[0] being `column`; where they end.
char* tab_blanks(char* o, char* o_end, std::size_t column) {
    std::size_t n = kTabWidth - column % kTabWidth;
    for (; n > 0 && o < o_end; --n) *o++ = ' ';
    return o;
}

// Copies kRun bytes from p to out and tells which of them are not plain
// ASCII: those below 27 (among them the bytes that end a line or the file)
// or from 128 up, one bit a byte from the first.  Those from the first such
// byte on are copied only to be written over.  Lines run to tens of
// millions, so this is the hot path: one compare a byte.
#if defined(__SSE2__)
constexpr std::ptrdiff_t kRun = 16;
unsigned copy_plain_run(const unsigned char* p, char* out) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v);
    // Signed, the bytes from 128 up are below 27 too.
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpgt_epi8(_mm_set1_epi8(27), v)));
}
#else
constexpr std::ptrdiff_t kRun = 8;
unsigned copy_plain_run(const unsigned char* p, char* out) {
    unsigned others = 0;
    for (std::ptrdiff_t k = 0; k < kRun; ++k) {
        out[k] = static_cast<char>(p[k]);
        if (p[k] < 27 || p[k] >= 0x80) others |= 1u << k;
    }
    return others;
}
#endif

// The character at p, which begins with a byte from 128 up, stored at
// *out: the bytes it takes, or kCut when `end` cuts it short.  A byte that
// begins no valid sequence stands for itself, the PC's byte.  Out of line:
// decode_utf8_line decodes the common characters itself.
[[gnu::noinline]] int decode_other(const unsigned char* p, const unsigned char* end, char* out) {
    char32_t c;
    const int len = sequence_at(p, end, &c);
    if (len == kCut) return kCut;
    *out = static_cast<char>(len == kInvalid ? *p : cp437_for_text(c));
    return len == kInvalid ? 1 : len;
}

}  // namespace

TextKind detect_text_kind(const unsigned char* block, std::size_t n, bool more_follows) {
    if (n >= 3 && block[0] == 0xEF && block[1] == 0xBB && block[2] == 0xBF) return {TextEncoding::utf8, 3};
    // Nothing after a byte 26 is ever read.
    const void* eof = std::memchr(block, 26, n);
    const unsigned char* const end = eof ? static_cast<const unsigned char*>(eof) : block + n;
    bool multibyte = false;
    for (const unsigned char* p = block; p < end;) {
        if (*p < 0x80) {
            ++p;
            continue;
        }
        char32_t c;
        const int len = sequence_at(p, end, &c);
        if (len == kCut && more_follows && end == block + n) {
            multibyte = true;   // whole: the file goes on
            break;
        }
        if (len <= 0) return {};
        multibyte = true;
        p += len;
    }
    return multibyte ? TextKind{TextEncoding::utf8, 0} : TextKind{};
}

namespace {

// utf8_row a character at a time.
Row row_by_characters(const unsigned char* p, const unsigned char* end, std::size_t width) {
    std::size_t column = 0;
    const unsigned char* brk = nullptr;   // after the last blank of the row so far
    const unsigned char* q = p;
    bool breaking = false;                // the row is full: blanks at its break are its own
    while (q < end) {
        const unsigned char b = *q;
        if (ends_text(b)) return {static_cast<std::size_t>(q - p), true};
        if (column >= width) {
            if (!is_blank(b)) return {static_cast<std::size_t>((brk && !breaking ? brk : q) - p), false};
            breaking = true;
            ++q;
            continue;
        }
        column += columns_of(b, column, width);
        char32_t c;
        const int len = b < 0x80 ? 1 : sequence_at(q, end, &c);
        q += len > 0 ? len : 1;
        if (is_blank(b)) brk = q;
    }
    // Blanks at a break that the bytes given end: the row's, the line goes on.
    return {static_cast<std::size_t>(q - p), !breaking};
}

// Bits of the 64 bytes at p: spaces, bytes below 32 (tabs and line ends
// among them) and bytes from 128 up.
struct RowMasks {
    std::uint64_t spaces, controls, high;
};
#if defined(__SSE2__)
RowMasks row_masks64(const unsigned char* p) {
    const __m128i space = _mm_set1_epi8(' ');
    RowMasks m{0, 0, 0};
    for (int j = 0; j < 4; ++j) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * j));
        const int shift = 16 * j;
        const auto bits = [](__m128i x) { return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(x))); };
        m.spaces |= bits(_mm_cmpeq_epi8(v, space)) << shift;
        m.high |= bits(v) << shift;
        // Signed, the bytes from 128 up are below 32 too.
        m.controls |= bits(_mm_cmpgt_epi8(space, v)) << shift;
    }
    m.controls &= ~m.high;
    return m;
}
#else
RowMasks row_masks64(const unsigned char* p) {
    RowMasks m{0, 0, 0};
    for (int i = 0; i < 64; ++i) {
        m.spaces |= static_cast<std::uint64_t>(p[i] == ' ') << i;
        m.controls |= static_cast<std::uint64_t>(p[i] < ' ') << i;
        m.high |= static_cast<std::uint64_t>(p[i] >= 0x80) << i;
    }
    return m;
}
#endif

std::uint64_t bits_below(int n) { return n >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1; }

// The place of set bit k (from 0) of m, which has more than k.
int nth_bit(std::uint64_t m, std::size_t k) {
    for (; k > 0; --k) m &= m - 1;
    return std::countr_zero(m);
}

}  // namespace

// 64 bytes at a time: a character begins at every byte but those that
// continue a valid sequence, so the characters are counted by their bits,
// and only the bytes from 128 up are decoded one by one.  A tab or a
// control character other than a line end within the row, or fewer than
// 64 bytes left, leave the row to row_by_characters.
namespace {

// What the block scan of a row saw of its characters' widths: the offset of
// the first character from 128 up that may not take one column (-1 for
// none), among those that begin before `decoded`.
struct Widths {
    std::ptrdiff_t wide = -1;
    std::ptrdiff_t decoded = 0;
};

template <bool Check>
Row row_by_blocks(const unsigned char* p, const unsigned char* end, std::size_t width, Widths* w) {
    std::size_t chars = 0;          // characters before q
    std::ptrdiff_t after_blank = -1;   // offset just past the row's last blank before q
    std::uint64_t carried = 0;      // bytes of q's block that continue a sequence begun before it
    for (const unsigned char* q = p; end - q >= 64 && width > 0; q += 64) {
        const RowMasks m = row_masks64(q);
        std::uint64_t starts = ~m.high;
        std::uint64_t h = m.high & ~carried;
        carried = 0;
        while (h != 0) {
            const int i = std::countr_zero(h);
            char32_t c;
            const int len = sequence_at(q + i, end, &c);
            const int n = len > 0 ? len : 1;
            if constexpr (Check) {
                // As one_column_row tells it.
                const unsigned char b = q[i];
                const bool latin = b >= 0xc3 && b <= 0xcb && end - (q + i) >= 2 && (q[i + 1] & 0xc0) == 0x80;
                if (w->wide < 0 && !latin && len != kInvalid && !((len == 2 || len == 3) && one_column_bmp(c)))
                    w->wide = q + i - p;
            }
            starts |= std::uint64_t{1} << i;
            carried = i + n > 64 ? bits_below(i + n - 64) : 0;
            h &= ~(bits_below(n) << i);
        }
        if constexpr (Check) w->decoded = q + 64 - p;
        if (m.controls != 0) {
            const int k = std::countr_zero(m.controls);
            if (chars + static_cast<std::size_t>(std::popcount(starts & bits_below(k))) <= width) {
                if (ends_text(q[k])) return {static_cast<std::size_t>(q + k - p), true};
                return row_by_characters(p, end, width);
            }
        }
        const auto n = static_cast<std::size_t>(std::popcount(starts));
        if (chars + n > width) {
            // The character after the row's last column.
            const int j = nth_bit(starts, width - chars);
            const std::uint64_t blanks = m.spaces & bits_below(j);
            if (blanks != 0) after_blank = q - p + (63 - std::countl_zero(blanks)) + 1;
            if (!is_blank(q[j])) return {static_cast<std::size_t>(after_blank >= 0 ? after_blank : q + j - p), false};
            // The blanks at the break are the row's.
            const unsigned char* r = q + j;
            while (r < end && is_blank(*r)) ++r;
            return {static_cast<std::size_t>(r - p), r < end && ends_text(*r)};
        }
        chars += n;
        if (m.spaces != 0) after_blank = q - p + (63 - std::countl_zero(m.spaces)) + 1;
    }
    return row_by_characters(p, end, width);
}

}  // namespace

Row utf8_row(const unsigned char* p, const unsigned char* end, std::size_t width) {
    return row_by_blocks<false>(p, end, width, nullptr);
}

bool one_column_row(const unsigned char* p, std::size_t n, const unsigned char* end, bool* high) {
    *high = false;
    const unsigned char* const stop = p + n < end ? p + n + 1 : end;   // with the character after them
    for (const unsigned char* q = p; q < stop;) {
        // ASCII eight bytes at a time.
        std::uint64_t word;
        if (stop - q >= 8 && (std::memcpy(&word, q, 8), (word & 0x8080808080808080ull) == 0)) {
            q += 8;
            continue;
        }
        const unsigned char b = *q;
        if (b < 0x80) {
            ++q;
            continue;
        }
        if (q < p + n) *high = true;
        // Latin letters from U+00C0 to U+02FF are all of one column.
        if (b >= 0xc3 && b <= 0xcb && end - q >= 2 && (q[1] & 0xc0) == 0x80) {
            q += 2;
            continue;
        }
        char32_t c;
        const int len = sequence_at(q, end, &c);
        if ((len == 2 || len == 3) && one_column_bmp(c)) {
            q += len;
            continue;
        }
        if (len == kInvalid) {   // the PC's byte: one column
            ++q;
            continue;
        }
        return false;
    }
    return true;
}

Row utf8_cell_row(const unsigned char* p, const unsigned char* end, std::size_t width) {
    // The block scan tells of the characters it decoded; those after them
    // are looked at here.
    Widths w;
    const Row by_chars = row_by_blocks<true>(p, end, width, &w);
    const auto n = static_cast<std::ptrdiff_t>(by_chars.used);
    bool high;
    if (w.wide < 0 || w.wide > n) {
        if (w.decoded > n || one_column_row(p, by_chars.used, end, &high)) return by_chars;
    }
    std::size_t column = 0;
    const unsigned char* brk = nullptr;   // after the last blank of the row so far
    const unsigned char* q = p;
    bool breaking = false;                // the row is full: blanks at its break are its own
    while (q < end) {
        const unsigned char b = *q;
        if (ends_text(b)) return {static_cast<std::size_t>(q - p), true};
        char32_t c = b;
        int len = 1;
        if (b >= 0x80) {
            len = sequence_at(q, end, &c);
            if (len <= 0) len = 1, c = kNoGlyph;
        }
        const std::size_t w = b < 0x80 ? columns_of(b, column, width) : static_cast<std::size_t>(char_width(c));
        if (column >= width || column + w > width) {
            if (w == 0 && !breaking) {   // a mark stays with its base
                q += len;
                continue;
            }
            if (!is_blank(b)) {
                // A row holds one character at least, however narrow it is.
                const unsigned char* cut = brk && !breaking ? brk : q;
                return {static_cast<std::size_t>(cut == p ? len : cut - p), false};
            }
            breaking = true;
            ++q;
            continue;
        }
        // A row may also break before and after a wide character, as text
        // without blanks (Chinese, Japanese) does.
        if (w == 2 && q > p) brk = q;
        column += w;
        q += len;
        if (is_blank(b) || w == 2) brk = q;
    }
    return {static_cast<std::size_t>(q - p), !breaking};
}

std::size_t utf8_prefix_bytes(const unsigned char* p, std::size_t n, std::size_t chars) {
    std::size_t used = 0;
    for (; chars > 0 && used < n; --chars) {
        char32_t c;
        const int len = sequence_at(p + used, p + n, &c);
        used += len > 0 ? static_cast<std::size_t>(len) : 1;
    }
    return used;
}

std::uint8_t cp437_for_text(char32_t c) { return c < kTableSize ? text_table()[c] : text_char(c); }

Decoded decode_utf8_line(const unsigned char* p, const unsigned char* end, char* out, std::size_t room,
                         bool more_follows, std::size_t column) {
    const std::uint8_t* const table = text_table().data();
    const unsigned char* const begin = p;
    char* o = out;
    char* const o_end = out + room;
    // Runs of kRun bytes while a whole run is left, of bytes and of room.
    const bool runs = end - p >= kRun && o_end - o >= kRun;
    const unsigned char* const p_last = runs ? end - kRun : p;
    char* const o_last = runs ? o_end - kRun : o;
    for (;;) {
        // Today's text is mostly ASCII: a run of bytes at a time, up to the
        // first that is not, or that may end the line.
        unsigned others = 0;
        if (runs) {
            while (p <= p_last && o <= o_last) {
                others = copy_plain_run(p, o);
                if (others != 0) break;
                p += kRun;
                o += kRun;
            }
        }
        if (others != 0) {   // a byte of the run, so neither p nor o is at its end
            const auto plain = static_cast<unsigned>(std::countr_zero(others));
            p += plain;
            o += plain;
        } else if (o == o_end || p == end) {
            break;
        }
        const unsigned char b = *p;
        if (b < 0x80) {
            if (ends_text(b)) break;
            if (b == kTab) {
                o = tab_blanks(o, o_end, column + static_cast<std::size_t>(o - out));
                ++p;
                continue;
            }
            *o++ = static_cast<char>(b);
            ++p;
            continue;
        }
        // The accented letters (U+0080-U+07FF) and the marks and box
        // drawing (U+0800-U+FFFF) of well-formed text, then the rest.
        if (static_cast<unsigned>(b - 0xC2) <= 0xDF - 0xC2 && end - p >= 2 && (p[1] & 0xC0) == 0x80) {
            *o++ = static_cast<char>(table[static_cast<char32_t>(b & 0x1F) << 6 | (p[1] & 0x3F)]);
            p += 2;
            continue;
        }
        if (static_cast<unsigned>(b - 0xE1) <= 0xEC - 0xE1 && end - p >= 3 && (p[1] & 0xC0) == 0x80 &&
            (p[2] & 0xC0) == 0x80) {
            const char32_t c = static_cast<char32_t>(b & 0x0F) << 12 | static_cast<char32_t>(p[1] & 0x3F) << 6 | (p[2] & 0x3F);
            if (c < kTableSize) {
                *o++ = static_cast<char>(table[c]);
                p += 3;
                continue;
            }
        }
        const int len = decode_other(p, end, o);
        if (len == kCut) {
            if (more_follows) break;
            *o = static_cast<char>(b);   // the PC's byte
        }
        ++o;
        p += len == kCut ? 1 : len;
    }
    return {static_cast<std::size_t>(p - begin), static_cast<std::size_t>(o - out)};
}

}  // namespace con
