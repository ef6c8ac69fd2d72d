/*
 * Turns UTF-8 text into screen cells, cuts it to a width, folds it for searching and tells where a
 * search could begin. char_at() is the decoder beneath the UNICODE_TEXT build, and a byte it
 * refuses is kept as a PC byte instead of being dropped. There row_cells() composes the text,
 * measures each character, gathers marks onto their bases and hands rows with right-to-left
 * letters to reorder(). A SearchStart must be given the typed text by set() before may_begin_in()
 * can rule anything out. Without UNICODE_TEXT, plain substitutes with the same signatures do no
 * mapping and make no cells.
 */
#include "console/screen/unicode_text.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdlib>
#include <cstring>

#include "console/screen/cp437.h"
#include "console/screen/utf8_text.h"

#ifdef UNICODE_TEXT
#include <fribidi.h>
#include <utf8proc.h>
#endif

namespace con {

namespace {

bool g_text_cells = false;

// One valid UTF-8 character at p: its length, or 0 for a byte that begins
// none (which stands for itself, the PC's byte).
[[maybe_unused]] int char_at(const unsigned char* p, const unsigned char* end, char32_t* c) {
    // p must be below end, as the first byte is read unchecked. *c is written only on success.
    const unsigned char b = *p;
    if (b < 0x80) {
        *c = b;
        return 1;
    }
    int len;
    char32_t v;
    // Lead bytes 0xc0 and 0xc1 could only begin overlong forms, and those from 0xf5 up only values
    // past U+10FFFF, so neither is accepted.
    if (b >= 0xc2 && b < 0xe0) len = 2, v = b & 0x1f;
    else if (b >= 0xe0 && b < 0xf0) len = 3, v = b & 0x0f;
    else if (b >= 0xf0 && b < 0xf5) len = 4, v = b & 0x07;
    else return 0;
    // A character cut off by the end of the text is refused, so its bytes are then taken one by
    // one.
    if (end - p < len) return 0;
    for (int k = 1; k < len; ++k) {
        if ((p[k] & 0xc0) != 0x80) return 0;
        v = (v << 6) | (p[k] & 0x3f);
    }
    // The least value that needs each length. E0 80 80 decodes to 0, below 0x800, so it is refused
    // as overlong. Surrogates are refused too.
    static constexpr char32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (v < kLeast[len] || v > 0x10ffff || (v >= 0xd800 && v < 0xe000)) return 0;
    *c = v;
    return len;
}

}  // namespace

bool pc_look_requested() {
    const char* v = std::getenv(kPcLookVariable);
    // Unset, empty and "0" all mean no; any other value means yes, even "no".
    return v != nullptr && *v != '\0' && std::strcmp(v, "0") != 0;
}

bool text_cells_shown() { return g_text_cells; }
// Asking for text cells in a build without Unicode support leaves them off.
void set_text_cells_shown(bool shown) { g_text_cells = shown && unicode_available(); }

#ifdef UNICODE_TEXT

bool unicode_available() { return true; }

int char_width(char32_t c) {
    if (c < 0x20) return 1;   // the PC's glyphs of the control codes
    if (c < 0x7f) return 1;
    if (c < 0xa0) return 0;   // DEL and the C1 controls
    const auto cat = utf8proc_category(static_cast<utf8proc_int32_t>(c));
    if (cat == UTF8PROC_CATEGORY_MN || cat == UTF8PROC_CATEGORY_ME || cat == UTF8PROC_CATEGORY_CF) return 0;
    const int w = utf8proc_charwidth(static_cast<utf8proc_int32_t>(c));
    // A spacing mark joins its base only where utf8proc gives it no width. Other characters
    // without a width still get one cell, so they are not lost from the row.
    return w >= 2 ? 2 : (w <= 0 && cat == UTF8PROC_CATEGORY_MC ? 0 : 1);
}

bool one_column_bmp(char32_t c) {
    // Worked out once, on the first call, so later calls are a single bit test. Characters from
    // U+10000 up answer false whatever their width.
    static const std::bitset<0x10000> table = [] {
        std::bitset<0x10000> t;
        for (char32_t k = 0; k < 0x10000; ++k) t[k] = char_width(k) == 1;
        return t;
    }();
    return c < 0x10000 && table[c];
}

namespace {

// utf8proc over a run of valid UTF-8, with `options`.
std::string map_valid(std::string_view s, int options) {
    utf8proc_uint8_t* out = nullptr;
    const utf8proc_ssize_t n = utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(s.data()),
                                            static_cast<utf8proc_ssize_t>(s.size()), &out,
                                            static_cast<utf8proc_option_t>(options));
    // On failure the text comes back unmapped, so callers always get something to show or compare.
    if (n < 0) {
        std::free(out);
        return std::string(s);
    }
    std::string r(reinterpret_cast<const char*>(out), static_cast<std::size_t>(n));
    // utf8proc allocates the result with malloc, so it must be released with free, after the copy
    // is made.
    std::free(out);
    return r;
}

// The text mapped run by run between the bytes that are not valid UTF-8,
// which stay as they are.
std::string map_text(std::string_view s, int options) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* end = p + s.size();
    bool ascii = true;
    for (const auto* q = p; q < end; ++q)
        if (*q >= 0x80) ascii = false;
    // Composing, decomposing and stripping marks leave ASCII as it is; only case folding can
    // change it.
    if (ascii && !(options & UTF8PROC_CASEFOLD)) return std::string(s);
    std::string out;
    const unsigned char* run = p;
    for (const unsigned char* q = p; q < end;) {
        char32_t c;
        const int len = char_at(q, end, &c);
        if (len > 0) {
            q += len;
            continue;
        }
        // utf8proc refuses a whole string for one invalid byte, so the valid run before it is
        // mapped alone. Letters and marks therefore do not combine across such a byte.
        out += map_valid(std::string_view(reinterpret_cast<const char*>(run), static_cast<std::size_t>(q - run)), options);
        out += static_cast<char>(*q);
        run = ++q;
    }
    // The last run, empty when the text ended in an invalid byte.
    out += map_valid(std::string_view(reinterpret_cast<const char*>(run), static_cast<std::size_t>(end - run)), options);
    return out;
}

}  // namespace

std::string nfc(std::string_view utf8) { return map_text(utf8, UTF8PROC_STABLE | UTF8PROC_COMPOSE); }

std::string search_fold(std::string_view utf8, bool strip_marks) {
    int options = UTF8PROC_STABLE | UTF8PROC_CASEFOLD | UTF8PROC_COMPOSE;
    // Marks can be stripped only once they stand apart from their letters, hence decomposing here:
    // É gives "e". With marks kept, É gives a composed "é". The typed text and the text searched
    // need the same setting to match.
    if (strip_marks) options = UTF8PROC_STABLE | UTF8PROC_CASEFOLD | UTF8PROC_DECOMPOSE | UTF8PROC_STRIPMARK;
    return map_text(utf8, options);
}

bool has_marks(std::string_view utf8) {
    // Decomposed first, so that a single é counts as a letter and its mark.
    const std::string d = map_text(utf8, UTF8PROC_STABLE | UTF8PROC_DECOMPOSE);
    const auto* p = reinterpret_cast<const unsigned char*>(d.data());
    const auto* end = p + d.size();
    while (p < end) {
        char32_t c;
        const int len = char_at(p, end, &c);
        if (len == 0) {
            ++p;
            continue;
        }
        const auto cat = utf8proc_category(static_cast<utf8proc_int32_t>(c));
        if (cat == UTF8PROC_CATEGORY_MN || cat == UTF8PROC_CATEGORY_MC || cat == UTF8PROC_CATEGORY_ME) return true;
        p += len;
    }
    return false;
}

bool SearchStart::starts(char32_t c) const {
    // One bit per character, 64 to a word: "a" (97) is bit 33 of word 1. bmp_ is filled only when
    // set() ran to its end, so callers test all_ first.
    if (c < 0x10000) return (bmp_[c >> 6] >> (c & 63)) & 1;
    utf8proc_int32_t out[32];
    int boundclass = 0;
    const utf8proc_ssize_t n = utf8proc_decompose_char(static_cast<utf8proc_int32_t>(c), out, 32,
                                                       static_cast<utf8proc_option_t>(options_), &boundclass);
    // n can be larger than the buffer when the result does not fit, and negative on an error, so
    // both limits are needed.
    for (utf8proc_ssize_t k = 0; k < n && k < 32; ++k)
        if (static_cast<char32_t>(out[k]) == first_) return true;
    return false;
}

void SearchStart::set(std::string_view typed, bool strip_marks) {
    // Stays true until the last line, so each early return leaves a state that rules nothing out.
    // That is the answer for an empty text, one that begins with an invalid byte and one that
    // begins with a mark.
    all_ = true;
    ascii_.clear();
    beyond_ascii_ = false;
    options_ = UTF8PROC_CASEFOLD | UTF8PROC_DECOMPOSE | (strip_marks ? UTF8PROC_STRIPMARK : 0);
    const std::string folded = map_text(typed, options_);
    const auto* p = reinterpret_cast<const unsigned char*>(folded.data());
    char32_t c;
    if (folded.empty() || char_at(p, p + folded.size(), &c) == 0) return;
    const auto cat = utf8proc_category(static_cast<utf8proc_int32_t>(c));
    if (cat == UTF8PROC_CATEGORY_MN || cat == UTF8PROC_CATEGORY_MC || cat == UTF8PROC_CATEGORY_ME) return;
    first_ = c;
    bmp_.assign(0x10000 / 64, 0);
    for (char32_t k = 0; k < 0x10000; ++k) {
        if (k >= 0xd800 && k < 0xe000) continue;
        utf8proc_int32_t out[32];
        int boundclass = 0;
        const utf8proc_ssize_t n = utf8proc_decompose_char(static_cast<utf8proc_int32_t>(k), out, 32,
                                                           static_cast<utf8proc_option_t>(options_), &boundclass);
        // The first letter counts anywhere in a character's folded form, since a match may begin
        // inside it: ß folds to "ss", so typing "s" must stop at ß. Typing "É" makes first_ "e",
        // which sets the bits of e, E, é and É among others, puts "Ee" in ascii_ and sets
        // beyond_ascii_.
        for (utf8proc_ssize_t j = 0; j < n && j < 32; ++j) {
            if (static_cast<char32_t>(out[j]) != c) continue;
            bmp_[k >> 6] |= std::uint64_t{1} << (k & 63);
            if (k < 0x80) ascii_ += static_cast<char>(k);
            else beyond_ascii_ = true;
            break;
        }
    }
    // Beyond the plane, only a first letter there can be met there.
    if (c >= 0x10000) beyond_ascii_ = true;
    all_ = false;
}

bool SearchStart::begins_with_letter() const {
    if (all_) return false;
    const auto cat = utf8proc_category(static_cast<utf8proc_int32_t>(first_));
    // The ranges rely on utf8proc numbering the letter categories LU to LO, and the number
    // categories ND to NO, in a row.
    return (cat >= UTF8PROC_CATEGORY_LU && cat <= UTF8PROC_CATEGORY_LO) ||
           (cat >= UTF8PROC_CATEGORY_ND && cat <= UTF8PROC_CATEGORY_NO);
}

bool SearchStart::may_begin_in(std::string_view utf8) const {
    if (all_) return true;
    // True only says that a character able to begin a match is present; the match itself is not
    // tried. The few ASCII candidates are looked for first because memchr is quick.
    for (char a : ascii_)
        if (std::memchr(utf8.data(), a, utf8.size())) return true;
    if (!beyond_ascii_) return false;
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* end = p + utf8.size();
    while (p < end) {
        std::uint64_t word;
        // Eight bytes with no high bit set are all ASCII, already dealt with above, so they are
        // skipped together. memcpy is used because p may not be aligned.
        if (end - p >= 8 && (std::memcpy(&word, p, 8), (word & 0x8080808080808080ull) == 0)) {
            p += 8;
            continue;
        }
        if (*p < 0x80) {
            ++p;
            continue;
        }
        char32_t c;
        const int len = char_at(p, end, &c);
        if (len == 0) {
            ++p;
            continue;
        }
        if (starts(c)) return true;
        p += len;
    }
    return false;
}

namespace {

// The cells in display order by the bidirectional algorithm, the row
// taken as a paragraph of its own whose direction its first strong
// character sets; Arabic letters in their joined forms, brackets in
// right-to-left text mirrored.  Marks travel with their base cells.  True
// when the paragraph runs right to left.
bool reorder(std::vector<TextCell>& cells, const std::vector<char32_t>& bases) {
    const auto n = static_cast<FriBidiStrIndex>(cells.size());
    // A copy, because shaping rewrites text in place. bases keeps the originals, and comparing the
    // two later shows which cells changed.
    std::vector<FriBidiChar> text(bases.begin(), bases.end());
    std::vector<FriBidiCharType> types(cells.size());
    std::vector<FriBidiBracketType> brackets(cells.size());
    std::vector<FriBidiLevel> levels(cells.size());
    std::vector<FriBidiJoiningType> joining(cells.size());
    fribidi_get_bidi_types(text.data(), n, types.data());
    fribidi_get_bracket_types(text.data(), n, types.data(), brackets.data());
    FriBidiParType dir = FRIBIDI_PAR_ON;
    // Both failure returns come before any cell is moved, so the caller keeps the row in its
    // stored order.
    if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &dir, levels.data()) == 0) return false;
    fribidi_get_joining_types(text.data(), n, joining.data());
    // Joining needs the levels, and shaping needs the joined types, so these calls must keep their
    // order.
    fribidi_join_arabic(types.data(), n, levels.data(), joining.data());
    fribidi_shape(FRIBIDI_FLAG_SHAPE_MIRRORING | FRIBIDI_FLAG_SHAPE_ARAB_PRES, levels.data(), n, joining.data(),
                  text.data());
    std::vector<FriBidiStrIndex> map(cells.size());
    // Starts as each cell in its own place; after the reordering map[i] is the stored index of the
    // cell shown at place i.
    for (FriBidiStrIndex i = 0; i < n; ++i) map[static_cast<std::size_t>(i)] = i;
    if (fribidi_reorder_line(FRIBIDI_FLAGS_DEFAULT, types.data(), n, 0, dir, levels.data(), nullptr, map.data()) == 0)
        return false;
    std::vector<TextCell> shown;
    shown.reserve(cells.size());
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const auto k = static_cast<std::size_t>(map[i]);
        TextCell c = std::move(cells[k]);
        // Cells made from a bare byte have no text and keep their PC glyph.
        if (text[k] != bases[k] && !c.text.empty()) {
            // The shaped or mirrored form, with the marks that follow its
            // base.
            std::string base;
            append_utf8(base, bases[k]);
            std::string form;
            append_utf8(form, text[k]);
            // Only the base is replaced. A mirrored "(" becomes ")", and whatever marks followed
            // it stay behind it.
            c.text = form + c.text.substr(std::min(base.size(), c.text.size()));
            const int own = unicode_to_cp437(text[k]);
            if (own >= 0) c.fallback = static_cast<std::uint8_t>(own);
            // With marks attached, the code page's glyph alone would not show the whole character.
            c.own_glyph = own >= 0 && c.text.size() == form.size() && text[k] >= 0x20;
        }
        shown.push_back(std::move(c));
    }
    cells = std::move(shown);
    return FRIBIDI_IS_RTL(dir);
}

}  // namespace

bool row_cells(std::string_view utf8, std::vector<TextCell>& out) {
    out.clear();
    // Composing first lets a letter and its mark share one character where Unicode has one, which
    // can then find its own code page glyph.
    const std::string text = nfc(utf8);
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    // Holds one entry per cell, in step with out, as reorder() pairs them by index. Marks add to
    // neither.
    std::vector<char32_t> bases;
    bool rtl = false;
    while (p < end) {
        char32_t c;
        const int len = char_at(p, end, &c);
        if (len == 0) {   // a byte of no character: the PC's byte
            out.push_back({{}, *p, 1, true});
            // The bidirectional pass sees the character the byte stands for: a lone 0x82 counts as
            // é.
            bases.push_back(cp437_to_unicode(*p));
            ++p;
            continue;
        }
        const int w = char_width(c);
        std::string_view bytes(reinterpret_cast<const char*>(p), static_cast<std::size_t>(len));
        p += len;
        if (w == 0) {
            // A mark stays with its base; a mark with none, and every
            // zero-width character, makes no cell.
            const auto cat = utf8proc_category(static_cast<utf8proc_int32_t>(c));
            const bool mark = cat == UTF8PROC_CATEGORY_MN || cat == UTF8PROC_CATEGORY_MC || cat == UTF8PROC_CATEGORY_ME;
            // A mark after a bare byte is dropped, because that cell has no text to carry it.
            if (mark && !out.empty() && !out.back().text.empty()) {
                out.back().text += bytes;
                out.back().own_glyph = false;
            }
            continue;
        }
        const int own = c < 0x80 ? static_cast<int>(c) : unicode_to_cp437(c);
        TextCell cell{std::string(bytes), cp437_for_text(c), static_cast<std::uint8_t>(w), own >= 0 && w == 1};
        // Control codes show the PC's glyph with the same number.
        if (c < 0x20) cell = {std::string(bytes), static_cast<std::uint8_t>(c), 1, true};
        out.push_back(std::move(cell));
        bases.push_back(c);
        // No right-to-left letter lies below U+0590, so the common scripts skip the lookup. A row
        // without any keeps its stored order and skips reorder() altogether.
        if (!rtl && c >= 0x590 && FRIBIDI_IS_RTL(fribidi_get_bidi_type(static_cast<FriBidiChar>(c)))) rtl = true;
    }
    return rtl && reorder(out, bases);
}

std::string fit_columns(std::string_view utf8, std::size_t columns) {
    std::string text = nfc(utf8);
    const auto* const start = reinterpret_cast<const unsigned char*>(text.data());
    const auto* p = start;
    const auto* const end = p + text.size();
    std::size_t used = 0;
    while (p < end) {
        char32_t c;
        const int len = char_at(p, end, &c);
        const std::size_t w = len == 0 ? 1 : static_cast<std::size_t>(char_width(c));
        // used never passes columns, so the subtraction cannot wrap. Marks have width 0 and stay
        // with the last character that fits. With 3 columns, two wide characters give only the
        // first, leaving one column unused.
        if (w > columns - used) break;
        used += w;
        p += len == 0 ? 1 : len;
    }
    text.resize(static_cast<std::size_t>(p - start));
    return text;
}

#else

bool unicode_available() { return false; }
int char_width(char32_t c) { return c >= 0x80 && c < 0xa0 ? 0 : 1; }
bool one_column_bmp(char32_t c) { return c < 0x10000 && char_width(c) == 1; }
std::string nfc(std::string_view utf8) { return std::string(utf8); }
std::string search_fold(std::string_view utf8, bool) { return std::string(utf8); }
bool has_marks(std::string_view) { return false; }
void SearchStart::set(std::string_view, bool) {
    // Nothing can be ruled out in this build, so may_begin_in() is true for every text.
    all_ = true;
    options_ = 0;
    first_ = 0;
    beyond_ascii_ = false;
}
bool SearchStart::may_begin_in(std::string_view) const { return all_ || starts(first_); }
bool SearchStart::begins_with_letter() const { return false; }
bool SearchStart::starts(char32_t) const { return all_ || beyond_ascii_ || options_ == 0; }
bool row_cells(std::string_view, std::vector<TextCell>& out) {
    // An empty list is the answer for any row here, so it does not mean that the text was empty.
    out.clear();
    return false;
}
std::string fit_columns(std::string_view utf8, std::size_t columns) {
    std::size_t used = 0, chars = 0;
    for (; used < utf8.size(); ++used) {
        // Counts characters, not widths, and passes over continuation bytes so that the cut falls
        // before a lead byte. "éa" cut to 1 column keeps the two bytes of é.
        if ((static_cast<unsigned char>(utf8[used]) & 0xC0) == 0x80) continue;
        if (chars++ == columns) break;
    }
    return std::string(utf8.substr(0, used));
}

#endif

}  // namespace con
