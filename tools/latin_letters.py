#!/usr/bin/env python3
"""Writes console/screen/latin_letters.cpp: for each Latin letter with marks
that code page 437 lacks, the code page 437 letter shown for it.  A letter's
canonical decomposition is its base letter and marks; the letter shown is
the code page's letter with the most of those marks, else the base letter.
A double acute counts as a diaeresis (Hungarian ő as ö), and a few letters
whose mark is no separate character are listed by hand."""
import itertools
import sys
import unicodedata

# Latin-1 to Latin Extended-B, the IPA letters (ɨ) and Latin Extended
# Additional.
RANGES = [(0x00C0, 0x02AF), (0x1E00, 0x1EFF)]
# Letters with a stroke, a bar or no dot, which have no decomposition.
BY_HAND = {
    "ł": "l", "Ł": "L", "đ": "d", "Đ": "D", "ħ": "h", "Ħ": "H", "ı": "i",
    "ø": "o", "Ø": "O", "ŧ": "t", "Ŧ": "T", "ƀ": "b", "Ƀ": "B", "ɨ": "i", "Ɨ": "I", "ƶ": "z", "Ƶ": "Z",
}


def cp437(ch):
    try:
        return ch.encode("cp437")[0] if len(ch) == 1 else None
    except UnicodeEncodeError:
        return None


def shown(ch):
    if ch in BY_HAND:
        return cp437(BY_HAND[ch])
    parts = unicodedata.normalize("NFD", ch)
    if len(parts) < 2 or not unicodedata.category(parts[0]).startswith("L"):
        return None
    base, marks = parts[0], parts[1:].replace("\u030b", "\u0308")
    # A base that is itself such a letter (Ǿ is Ø with an acute) falls
    # back to that letter's own.
    if cp437(base) is None and base in BY_HAND:
        return cp437(BY_HAND[base])
    # Most marks first; among as many, the ones nearest the letter.
    for keep in range(len(marks), -1, -1):
        for chosen in itertools.combinations(marks, keep):
            code = cp437(unicodedata.normalize("NFC", base + "".join(chosen)))
            if code is not None:
                return code
    return None


rows = []
for lo, hi in RANGES:
    for c in range(lo, hi + 1):
        ch = chr(c)
        if cp437(ch) is None and (code := shown(ch)) is not None:
            rows.append((c, code))

out = sys.stdout
out.write("// Written by tools/latin_letters.py from Python's Unicode data "
          f"({unicodedata.unidata_version}):\n// run it again rather than editing.\n")
out.write('#include "console/screen/latin_letters.h"\n\n#include <algorithm>\n#include <array>\n\n')
out.write("namespace con {\nnamespace {\n\nstruct Letter {\n    char16_t ch;\n    std::uint8_t code;\n};\n\n")
out.write(f"constexpr std::array<Letter, {len(rows)}> kLetters = {{{{\n")
for i in range(0, len(rows), 6):
    out.write("    " + " ".join(f"{{0x{c:04X}, {code}}}," for c, code in rows[i:i + 6]) + "\n")
out.write("}};\n\n}  // namespace\n\n")
out.write("""int cp437_for_latin_letter(char32_t ch) {
    const auto it = std::lower_bound(kLetters.begin(), kLetters.end(), ch,
                                     [](const Letter& l, char32_t c) { return l.ch < c; });
    return it != kLetters.end() && it->ch == ch ? it->code : -1;
}

}  // namespace con
""")
