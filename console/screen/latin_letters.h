#pragma once
// Latin letters with marks that code page 437 lacks (Czech, Polish,
// Hungarian, Romanian, Turkish, Croatian, Vietnamese ...), shown as the
// code page's letter with the same mark where it has one, else as the base
// letter: ý as y, č as c, ő as ö, ǖ as ü, ł as l.
#include <cstdint>

#include "console/screen/cp437.h"

namespace con {

// The code page 437 code shown for such a letter, or -1 for any other
// character (Greek and the other scripts among them).
int cp437_for_latin_letter(char32_t ch);

// The code of a typed character from U+0080 up: one of the code page's
// graphic characters 128-255, or a letter it lacks as the screen shows it;
// -1 for any other (the glyphs of the control codes would arrive as Ctrl
// keys).
inline int cp437_for_typed(char32_t ch) {
    const int code = unicode_to_cp437(ch);
    if (code < 0) return cp437_for_latin_letter(ch);
    return code >= 128 ? code : -1;
}

}  // namespace con
