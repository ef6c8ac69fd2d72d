// The book's line reader: con::InFile and the fixed-capacity strings it
// fills, driven by a fuzzed script of reads, skips, byte reads, tells,
// seeks and row widths over a fuzzed file, each step compared with the plain model of the
// line rules, for a file of code page 437 (its lines are its bytes) and one
// of UTF-8 (decoded).  A header may put a byte-order mark in front, and a
// long first line, so that the fuzzed text's line ends and characters fall
// on and around the reader's 64 KiB block boundary.  The decoding itself is
// checked on the fuzzed text: every byte is accounted for, whole or in two
// parts.
//
// Input: flags, two bytes of boundary offset, the script's length, the
// script, then the file's text.
#include <algorithm>
#include <cstdint>
#include <string>

#include "console/files.h"
#include "console/screen/utf8_text.h"
#include "tests/support/fuzz_support.h"
#include "reader/bounded.h"
#include "tests/fuzz/text_model.h"

namespace {

constexpr std::size_t kBlock = 64 * 1024;   // the reader's block

fuzz::Scratch& scratch() {
    static fuzz::Scratch s;
    return s;
}

con::InFile& infile() {
    static con::InFile* f = new con::InFile;   // 64 KiB: kept off the stack
    return *f;
}

template <std::size_t N>
void bounded_read(con::InFile& f, fuzz::TextModel& m) {
    vermo::Bounded<N> s;
    s.set_size(f.read_line(s.buffer(), N));
    const std::string want = m.read_line(N);
    FUZZ_CHECK(s.view() == want, "Bounded<%zu> line \"%s\", model \"%s\"", N,
               fuzz::printable(s.view()).c_str(), fuzz::printable(want).c_str());
}

// Seeks go to offsets from `near` on, so that a long first line put in
// front is seldom read again (each read of it scans 64 KiB).
void step(fuzz::Choices& script, con::InFile& f, fuzz::TextModel& m, std::vector<std::uint64_t>& told,
          std::uint64_t near, std::uint64_t file_size) {
    switch (script.below(10)) {
    case 0: {
        std::size_t max = script.byte();
        std::string got(max, '\0');
        got.resize(f.read_line(got.data(), max));
        const std::string want = m.read_line(max);
        FUZZ_CHECK(got == want, "read_line(%zu) gave \"%s\", model \"%s\"", max,
                   fuzz::printable(got).c_str(), fuzz::printable(want).c_str());
        return;
    }
    case 1: {
        // One line, or many at once as the viewer passes over them.
        const std::uint64_t n = script.byte() % 4 == 0 ? script.byte() + 1u : 1;
        if (n == 1) {
            f.skip_line();
            m.read_line(0);
            return;
        }
        std::uint64_t want = 0;
        for (; want < n && !m.at_end(); ++want) m.read_line(0);
        const std::uint64_t got = f.skip_lines(n);
        FUZZ_CHECK(got == want, "skip_lines(%llu) passed %llu, model %llu", static_cast<unsigned long long>(n),
                   static_cast<unsigned long long>(got), static_cast<unsigned long long>(want));
        return;
    }
    case 2: {
        int got = f.read_byte(), want = m.read_byte();
        FUZZ_CHECK(got == want, "read_byte %d, model %d", got, want);
        return;
    }
    case 3: {
        int got = f.peek_byte(), want = m.peek_byte();
        FUZZ_CHECK(got == want, "peek_byte %d, model %d", got, want);
        return;
    }
    case 4:
        FUZZ_CHECK(f.at_end() == m.at_end(), "at_end %d, model %d", f.at_end(), m.at_end());
        return;
    case 5:
        told.push_back(f.tell());
        return;
    case 6: {
        // Back to an offset told before, or anywhere up to just past the end.
        std::uint64_t to = told.empty() || script.byte() % 4 == 0
                               ? near + script.word() % (file_size - near + 3)
                               : told[script.below(static_cast<unsigned>(told.size()))];
        f.seek(to);
        m.seek(to);
        return;
    }
    case 8: {
        // Rows of a width, or whole lines again.
        const std::size_t width = script.byte() % 4 == 0 ? 0 : script.byte() % (con::kMaxRowWidth + 2);
        f.set_row_width(width);
        m.set_row_width(width);
        return;
    }
    case 7:
        if (near > 0 && script.byte() % 16 != 0) return;
        f.rewind();
        m.rewind();
        return;
    default:
        switch (script.below(4)) {
        case 0: bounded_read<12>(f, m); return;
        case 1: bounded_read<34>(f, m); return;
        case 2: bounded_read<70>(f, m); return;
        default: bounded_read<80>(f, m); return;
        }
    }
}

std::string decoded(std::string_view text, std::size_t room, bool more_follows, std::size_t* used,
                    std::size_t column = 0) {
    std::string out(room, '\0');
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const con::Decoded d = con::decode_utf8_line(p, p + text.size(), out.data(), room, more_follows, column);
    FUZZ_CHECK(d.used <= text.size() && d.stored <= room && d.stored <= con::kTabWidth * d.used, "decoded %zu bytes to %zu of %zu",
               d.used, d.stored, text.size());
    *used = d.used;
    out.resize(d.stored);
    return out;
}

// Each line of the text decoded whole, in two parts (the first leaving a
// cut character to the second), and with less room.
// Rows by display width (where the screen shows every script): each row
// of a line holds a character at least and no more than the line, so
// the rows always move on.
void check_cell_rows(std::string_view line, std::size_t width) {
    const auto* p = reinterpret_cast<const unsigned char*>(line.data());
    const auto* end = p + line.size();
    while (p < end) {
        const con::Row row = con::utf8_cell_row(p, end, width);
        FUZZ_CHECK(row.used > 0 && row.used <= static_cast<std::size_t>(end - p), "a row of %zu bytes of %zu",
                   row.used, static_cast<std::size_t>(end - p));
        p += row.used;
    }
}

void check_decoding(std::string_view text, std::size_t split, std::size_t room) {
    while (!text.empty()) {
        const std::size_t eol = std::min(text.find_first_of("\r\n\x1a"), text.size());
        const std::string_view line = text.substr(0, eol);
        check_cell_rows(line, room % con::kMaxRowWidth + 1);
        std::size_t used = 0;
        // A tab takes up to kTabWidth characters.
        const std::size_t wide = con::kTabWidth;
        const std::string whole = decoded(text, wide * text.size(), false, &used);
        FUZZ_CHECK(used == eol, "%zu bytes decoded of a line of %zu", used, eol);
        const std::string model = fuzz::decode_line(line);
        FUZZ_CHECK(whole == model, "decoded \"%s\", model \"%s\"", fuzz::printable(whole).c_str(),
                   fuzz::printable(model).c_str());
        const std::size_t at = split % (eol + 1);
        std::string parts = decoded(line.substr(0, at), wide * at, true, &used);
        FUZZ_CHECK(at - used <= 3, "%zu bytes left of %zu", at - used, at);
        std::size_t rest = 0;
        parts += decoded(text.substr(used), wide * (text.size() - used), false, &rest, parts.size());
        FUZZ_CHECK(used + rest == eol && parts == whole, "in two parts at %zu: \"%s\"", at,
                   fuzz::printable(parts).c_str());
        const std::size_t less = room % (whole.size() + 1);
        FUZZ_CHECK(decoded(text, less, false, &used) == whole.substr(0, less), "with room for %zu", less);
        text.remove_prefix(std::min(eol + 1, text.size()));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Choices in(data, size);
    const std::uint8_t flags = in.byte();
    const std::size_t before_boundary = in.word() % 1024 + 1;
    const std::string_view script_bytes = in.take(in.byte());
    std::string file = flags & 8 ? "\xEF\xBB\xBF" : "";
    if (flags & 1) {
        // A first line whose end is the byte `before_boundary` bytes short
        // of the block's end, so the fuzzed text starts just before it.
        file.resize(kBlock - before_boundary, 'x');
        file += flags & 2 ? '\r' : '\n';
    }
    const std::string_view text = in.rest();
    file += text;
    check_decoding(text, before_boundary, script_bytes.size());
    scratch().write("chapter.txt", file);

    con::InFile& f = infile();
    FUZZ_CHECK(f.open(scratch().path(), flags & 4 ? "CHAPTER.TXT" : "chapter.txt"), "the file does not open");
    fuzz::TextModel m(file);
    FUZZ_CHECK(f.encoding() == m.kind().encoding, "read as %s, model %s",
               f.encoding() == con::TextEncoding::utf8 ? "UTF-8" : "code page 437",
               m.kind().encoding == con::TextEncoding::utf8 ? "UTF-8" : "code page 437");
    FUZZ_CHECK(f.tell() == m.tell(), "the text starts at %llu, model %llu", static_cast<unsigned long long>(f.tell()),
               static_cast<unsigned long long>(m.tell()));
    std::uint64_t text_start = 0;
    if (flags & 1) {
        // To the first line's end within the block just read, which costs
        // no scan of the line (a script may still rewind and read it).
        text_start = kBlock - before_boundary;
        FUZZ_CHECK(f.peek_byte() == 'x', "the first byte is %d", f.peek_byte());
        f.seek(text_start);
        m.seek(text_start);
    }
    std::vector<std::uint64_t> told;
    fuzz::Choices script(reinterpret_cast<const std::uint8_t*>(script_bytes.data()), script_bytes.size());
    while (!script.empty()) {
        step(script, f, m, told, text_start > 64 ? text_start - 64 : 0, file.size());
        FUZZ_CHECK(f.tell() == m.tell(), "tell %llu, model %llu", static_cast<unsigned long long>(f.tell()),
                   static_cast<unsigned long long>(m.tell()));
    }

    // Then as the viewer reads: lines until the end, which then stays.
    for (std::size_t lines = 0; !m.at_end(); ++lines) {
        FUZZ_CHECK(!f.at_end(), "at_end before the model's, at %llu", static_cast<unsigned long long>(m.tell()));
        FUZZ_CHECK(lines <= file.size(), "more lines than bytes");
        bounded_read<80>(f, m);
    }
    FUZZ_CHECK(f.at_end(), "no end where the model ends, at %llu", static_cast<unsigned long long>(m.tell()));
    char rest[4];
    FUZZ_CHECK(f.read_line(rest, sizeof rest) == 0, "a line read past the end");
    FUZZ_CHECK(f.at_end(), "the end does not stay");
    FUZZ_CHECK(f.error() == 0, "read error %d", f.error());
    f.close();
    return 0;
}
