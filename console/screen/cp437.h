#pragma once
// Code page 437 and Unicode: one 256-entry table, with the PC's glyphs for
// codes 0-31 and 127 (code 2 is the smiling face), so no control byte is ever
// sent to a terminal.
#include <cstdint>
#include <string>
#include <string_view>

namespace con {

// Every glyph of the code page is a character below this one: a table of
// the characters below it answers for all of them.
inline constexpr char32_t kCp437GlyphsEnd = 0x2670;

char32_t cp437_to_unicode(std::uint8_t code);
// The CP437 code of a character, or -1 when it has none.
int unicode_to_cp437(char32_t ch);
void append_utf8(std::string& out, char32_t ch);
// PC text as the host's UTF-8 text: each byte becomes the glyph the screen
// shows for it, but CR and LF, which end its lines (a line never holds
// them), stay themselves.
void append_text_as_utf8(std::string& out, std::string_view pc_bytes);
// Decodes one UTF-8 character at s[i], advancing i; malformed bytes give U+FFFD.
char32_t next_utf8(std::string_view s, std::size_t& i);

}  // namespace con
