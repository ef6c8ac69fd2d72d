#pragma once
// Text beyond code page 437: the Unicode rules the reader lays a UTF-8
// book out by when the screen shows every script (text_cells_shown()).
//   - Text is normalised to NFC, so a decomposed accent is one letter.
//   - A character takes its display width in cells: two for a wide one
//     (East Asian Width W or F: Chinese, Japanese, Korean, most emoji),
//     none for a combining mark (it stays with the character before it), a
//     zero-width character or a control character other than C0's (whose
//     PC glyphs the code page has), one for every other.
//   - Right-to-left text (Hebrew, Arabic) is shown in display order by the
//     Unicode bidirectional algorithm, a row at a time, its lines wrapped
//     in logical order.
// The Unicode data come from utf8proc and fribidi.  A build without them
// (UNICODE_TEXT undefined) has unicode_available() false and keeps the code
// page 437 rules of console/screen/utf8_text.h everywhere.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace con {

// Built with the Unicode libraries.
bool unicode_available();

// Whether UTF-8 text is shown as Unicode cells: the libraries are there,
// the host draws such cells (Platform::draws_unicode), and the reader has
// not asked for the PC's look (VERMO_PC_LOOK).  Decided once at start-up.
bool text_cells_shown();
void set_text_cells_shown(bool shown);

// The environment variable that keeps the code page 437 rules for UTF-8
// books: set and not empty (and not "0").
inline constexpr const char* kPcLookVariable = "VERMO_PC_LOOK";
bool pc_look_requested();

// Columns a character takes: 0, 1 or 2, as above.
int char_width(char32_t c);
// Whether a character of the Basic Multilingual Plane has a width of one,
// from a bit table made once, for the fast paths of row widths (Latin,
// Greek, Cyrillic, Hebrew, Arabic, typographic marks).
bool one_column_bmp(char32_t c);

// NFC of UTF-8 text; bytes that are not valid UTF-8 are left as they are
// (the text around them is normalised).
std::string nfc(std::string_view utf8);

// Text as the search compares it: NFC, case folded (Unicode's full case
// folding) and, with strip_marks, its combining marks removed.
std::string search_fold(std::string_view utf8, bool strip_marks);
// The text holds a combining mark once decomposed (é, č, ё do).
bool has_marks(std::string_view utf8);

// The characters that can begin a match of a search: those whose folded
// and decomposed form holds the first letter of the typed text's.  A row
// with none of them cannot hold a match that begins in it, which the
// search tells from the row's bytes, at about the speed of memchr, before
// it folds the row.
class SearchStart {
public:
    // `typed`: the text as typed; strip_marks as for search_fold.
    void set(std::string_view typed, bool strip_marks);
    bool may_begin_in(std::string_view utf8) const;
    // The text begins with a letter or a digit, which a row holds only where
    // its line does: may_begin_in then tells of a file's line as of its rows.
    bool begins_with_letter() const;

private:
    bool starts(char32_t c) const;
    bool all_ = true;             // no filter: every row may hold it
    int options_ = 0;
    char32_t first_ = 0;          // the first letter, folded and decomposed
    std::string ascii_;           // the ASCII characters among them
    bool beyond_ascii_ = false;   // and others
    std::vector<std::uint64_t> bmp_;   // bits of the Basic Multilingual Plane's
};

// The cells of a row of UTF-8 text, in display order: each one character
// with the marks that follow it, its width (1 or 2) and its code page 437
// byte (the glyph, stand-in, base letter or ■ of utf8_text.h).  Text is
// normalised first; zero-width characters make no cell; a row with
// right-to-left text is reordered, its Arabic letters in their joined
// (presentation) forms.  True when the row is a right-to-left paragraph
// (its first strong character is one), which the reader aligns right.
struct TextCell {
    std::string text;      // UTF-8
    std::uint8_t fallback;
    std::uint8_t width;
    bool own_glyph;        // the code page has this character itself
};
bool row_cells(std::string_view utf8, std::vector<TextCell>& out);

// The NFC form of the text, cut after its last character that ends within
// `columns` columns (each character with its marks, a byte of no character
// one column): a title made to fit its place.
std::string fit_columns(std::string_view utf8, std::size_t columns);

}  // namespace con
