#include "console/screen/utf8_text.h"

#include <cstring>

#include "console/screen/cp437.h"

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
        if (len == kCut && more_follows && end == block + n) break;
        if (len <= 0) return {};
        multibyte = true;
        p += len;
    }
    return multibyte ? TextKind{TextEncoding::utf8, 0} : TextKind{};
}

std::uint8_t cp437_for_text(char32_t c) {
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
    const int code = unicode_to_cp437(c);
    return code >= 0 ? static_cast<std::uint8_t>(code) : kNoGlyph;
}

Decoded decode_utf8_text(const unsigned char* p, const unsigned char* end, char* out, std::size_t room,
                         bool more_follows) {
    const unsigned char* const begin = p;
    std::size_t n = 0;
    while (n < room && p < end) {
        // Today's text is mostly ASCII: eight such bytes at a time.
        if (end - p >= 8 && room - n >= 8) {
            std::uint64_t w;
            std::memcpy(&w, p, 8);
            if ((w & 0x8080808080808080ull) == 0) {
                std::memcpy(out + n, p, 8);
                n += 8;
                p += 8;
                continue;
            }
        }
        const unsigned char b = *p;
        if (b < 0x80) {
            out[n++] = static_cast<char>(b);
            ++p;
            continue;
        }
        char32_t c;
        const int len = sequence_at(p, end, &c);
        if (len == kCut && more_follows) break;
        if (len <= 0) {
            out[n++] = static_cast<char>(b);   // the PC's byte
            ++p;
            continue;
        }
        out[n++] = static_cast<char>(cp437_for_text(c));
        p += len;
    }
    return {static_cast<std::size_t>(p - begin), n};
}

}  // namespace con
