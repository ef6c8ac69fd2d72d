// The terminal key decoder.  The fuzzer's bytes choose a stream of whole
// pieces, each with the keys it must give: typed characters, key sequences
// in their 7-bit, 8-bit and UTF-8 forms, a lone Esc, sequences that name no
// key, and the strings a terminal sends (OSC, DCS, SOS, PM, APC in every
// form, ended by BEL, ST, CAN or SUB, cut short by the next key, left open
// or overlong) and X10 mouse reports, which must give none.  The stream is
// fed in reads cut anywhere, at times that respect the decoder's waits
// (a pause inside a string may be long, inside a key sequence it is short),
// and the keys that come out must be exactly the keys put in: no byte of a
// string or a report ever becomes a key, and no key after one is lost.
// Now and then a run of raw bytes is put in, whose keys are not known; a
// long pause after it settles the decoder and the comparison goes on.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/keys/key_decoder.h"
#include "console/keys/key_forms.h"
#include "console/screen/cp437.h"
#include "tests/support/fuzz_support.h"

namespace {

using con::KeyCode;
using con::KeyDecoder;
using con::Time;

// What a pause before a byte may be.
enum class Gap : std::uint8_t {
    Inside,     // within a key sequence: shorter than the Esc wait
    InString,   // within a string or report: shorter than the string wait
    Free,       // between whole pieces: anything
    AfterEsc,   // after a lone Esc: at least the Esc wait
    Settle,     // after an open string or raw bytes: at least the string wait
};

constexpr Time kLongest = 3 * con::kUnitsPerSecond;

// The stream: its bytes, the pause allowed before each, the keys expected
// between the runs of raw bytes, and where those runs are.
struct Stream {
    std::string bytes;
    std::vector<Gap> gaps;
    std::vector<std::vector<KeyCode>> keys = std::vector<std::vector<KeyCode>>(1);
    std::vector<std::size_t> raw_begin, raw_end;

    void put(std::string_view s, Gap first, Gap rest) {
        for (std::size_t i = 0; i < s.size(); ++i) {
            bytes += s[i];
            gaps.push_back(i == 0 ? first : rest);
        }
    }
    void expect(KeyCode k) { keys.back().push_back(k); }
};

KeyCode ch(std::uint8_t c) { return KeyCode::character(c); }

// The forms of the keys (key_forms.h) and the paste marks.
std::vector<const con::KeyForm*> forms_that(con::KeyForm::Does does) {
    std::vector<const con::KeyForm*> out;
    for (const con::KeyForm& f : con::key_forms())
        if (f.does == does) out.push_back(&f);
    return out;
}
const std::vector<const con::KeyForm*> kKeyForms = forms_that(con::KeyForm::Does::Key);
const std::vector<const con::KeyForm*> kPasteBegin = forms_that(con::KeyForm::Does::PasteBegin);
const std::vector<const con::KeyForm*> kPasteEnd = forms_that(con::KeyForm::Does::PasteEnd);

// A form's bytes in one of its spellings: its introducer as ESC and a
// letter (most often), as the 8-bit control or as its UTF-8 character,
// with or without a modifier.
std::string spelled(fuzz::Choices& c, const con::KeyForm& f, bool seven_bit = false) {
    static const con::IntroBytes intros[] = {con::IntroBytes::Esc, con::IntroBytes::Esc, con::IntroBytes::C1,
                                             con::IntroBytes::Utf8};
    const con::IntroBytes intro = seven_bit ? con::IntroBytes::Esc : intros[c.below(4)];
    const int modifier = c.below(3) == 0 ? static_cast<int>(2 + c.below(15)) : 0;
    return con::key_form_bytes(f, intro, modifier);
}

// Sequences that name no key of ours: reports, Alt keys, a cursor shape.
const char* const kNoKeys[] = {
    "[24;80R", "[?1;2c", "[>0;95;0c", "[I", "[O", "x", "1", "[2 q",
};

// The introducers of a string: 7-bit, 8-bit, and 8-bit as UTF-8.
const char* const kStringStarts[] = {
    "\x1b]", "\x1bP", "\x1bX", "\x1b^", "\x1b_",
    "\x9d", "\x90", "\x98", "\x9e", "\x9f",
    "\xc2\x9d", "\xc2\x90", "\xc2\x98", "\xc2\x9e", "\xc2\x9f",
};

// A byte of a string's text.  BEL, CAN, SUB, Esc and ST never stand in a
// text; a lead byte D0 brings a continuation 9C (an ST byte inside a
// character, so no end).
void text_byte(std::string& text, std::uint8_t b) {
    if (b == 0x07 || b == 0x18 || b == 0x1a || b == 0x1b || b == 0x9c) b ^= 0x40;
    text += static_cast<char>(b);
    if (b == 0xd0) text += '\x9c';
}

std::string string_text(fuzz::Choices& c, std::size_t cap) {
    std::string text;
    switch (c.below(8)) {
    case 0: break;
    case 6: {
        // Long: up to the bound, its bytes from a generator seeded here.
        std::size_t n = c.word() % (cap + 1);
        std::uint32_t x = c.word() * 2654435761u + 1;
        while (text.size() < n) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            text_byte(text, static_cast<std::uint8_t>(x >> 24));
        }
        break;
    }
    default:
        for (unsigned n = c.below(48); n > 0 && !c.empty(); --n) text_byte(text, c.byte());
    }
    if (text.size() > cap) text.resize(cap);
    return text;
}

void key_sequence(fuzz::Choices& c, Stream& s) {
    const con::KeyForm& f = *kKeyForms[c.below(static_cast<unsigned>(kKeyForms.size()))];
    const std::string bytes = spelled(c, f);
    s.put(bytes, Gap::Free, Gap::Inside);
    s.expect(f.key);
}

// ESC [ n ~ with any number: the key of the table's row, or none.
void numbered_sequence(fuzz::Choices& c, Stream& s) {
    const unsigned n = c.below(256);
    s.put("\x1b[" + std::to_string(n) + (c.below(2) ? ";5~" : "~"), Gap::Free, Gap::Inside);
    const con::KeyForm* f = con::find_key_form(con::KeyForm::Intro::Csi, '~', static_cast<int>(n));
    if (f && f->does == con::KeyForm::Does::Key) s.expect(f->key);
}

void string_piece(fuzz::Choices& c, Stream& s) {
    const std::string start = kStringStarts[c.below(std::size(kStringStarts))];
    s.put(start, Gap::Free, Gap::Inside);
    const unsigned end = c.below(9);
    if (end == 8) {
        // Overlong and open: the bound ends it, and the byte past the bound
        // goes with it.
        std::string text;
        while (text.size() < KeyDecoder::kStringMax + 1u) text_byte(text, static_cast<std::uint8_t>('a' + text.size() % 26));
        text.resize(KeyDecoder::kStringMax + 1u);
        s.put(text, Gap::InString, Gap::InString);
        return;
    }
    // Up to the bound, every end ends the string, ESC \\ included.
    s.put(string_text(c, KeyDecoder::kStringMax), Gap::InString, Gap::InString);
    switch (end) {
    case 0: s.put("\x07", Gap::InString, Gap::InString); break;
    case 1: s.put("\x1b\\", Gap::InString, Gap::InString); break;
    case 2: s.put("\x18", Gap::InString, Gap::InString); break;
    case 3: s.put("\x1a", Gap::InString, Gap::InString); break;
    case 4: s.put(";\x9c", Gap::InString, Gap::InString); break;   // no character open before the ST
    case 5: s.put("\xc2\x9c", Gap::InString, Gap::InString); break;
    case 6: {
        // Cut short by the next key sequence, whose Esc ends the string.
        const con::KeyForm& f = *kKeyForms[c.below(static_cast<unsigned>(kKeyForms.size()))];
        const std::string k = spelled(c, f, true);
        s.put(k.substr(0, 2), Gap::InString, Gap::InString);
        s.put(k.substr(2), Gap::Inside, Gap::Inside);
        s.expect(f.key);
        break;
    }
    default:
        // Left open: it is over once the string wait passes with no byte.
        s.gaps.push_back(Gap::Settle);   // before the next byte, if any
        s.bytes += '\0';                 // NUL: no key of its own
        break;
    }
}

void mouse_piece(fuzz::Choices& c, Stream& s) {
    static const char* const starts[] = {"\x1b[M", "\x9bM", "\xc2\x9bM"};
    s.put(starts[c.below(3)], Gap::Free, Gap::Inside);
    const unsigned n = c.below(5) == 0 ? c.below(3) : 3;   // sometimes cut off
    std::string report;
    for (unsigned i = 0; i < n; ++i) report += static_cast<char>(c.byte() | 0x20);
    s.put(report, Gap::InString, Gap::InString);
    if (n < 3) {
        s.gaps.push_back(Gap::Settle);
        s.bytes += '\0';
    }
}

void typed_character(fuzz::Choices& c, Stream& s) {
    const std::uint8_t code = static_cast<std::uint8_t>(128 + c.below(128));
    std::string utf8;
    con::append_utf8(utf8, con::cp437_to_unicode(code));
    s.put(utf8, Gap::Free, Gap::Inside);
    const int back = con::unicode_to_cp437(con::cp437_to_unicode(code));
    if (back >= 128) s.expect(ch(static_cast<std::uint8_t>(back)));
}

void control_byte(fuzz::Choices& c, Stream& s) {
    const std::uint8_t b = static_cast<std::uint8_t>(c.below(33));
    const std::uint8_t byte = b == 32 ? 0x7f : b == 27 ? 0 : b;
    s.put(std::string(1, static_cast<char>(byte)), Gap::Free, Gap::Free);
    if (byte == '\r' || byte == '\n') s.expect(ch(con::kEnter));
    else if (byte == 0x7f || byte == 0x08) s.expect(ch(con::kBackspace));
    else if (byte != 0) s.expect(ch(byte));
}

void raw_bytes(fuzz::Choices& c, Stream& s) {
    const std::string_view raw = c.take(1 + c.below(32));
    if (raw.empty()) return;
    s.raw_begin.push_back(s.bytes.size());
    s.put(raw, Gap::Free, Gap::Free);
    s.raw_end.push_back(s.bytes.size());
    s.keys.emplace_back();
}

Stream make_stream(fuzz::Choices& c) {
    Stream s;
    while (!c.empty() && s.bytes.size() < 64 * 1024) {
        switch (c.below(16)) {
        case 0: case 1: case 2: case 3: {
            const std::uint8_t b = static_cast<std::uint8_t>(0x20 + c.below(95));
            s.put(std::string(1, static_cast<char>(b)), Gap::Free, Gap::Free);
            s.expect(ch(b));
            break;
        }
        case 4: control_byte(c, s); break;
        case 5: key_sequence(c, s); break;
        case 6:
            if (c.below(2)) key_sequence(c, s);
            else numbered_sequence(c, s);
            break;
        case 7: typed_character(c, s); break;
        case 8:
            s.put("\x1b", Gap::Free, Gap::Free);
            s.gaps.push_back(Gap::AfterEsc);
            s.bytes += '\0';
            s.expect(ch(con::kEsc));
            break;
        case 9: {
            const char* k = kNoKeys[c.below(std::size(kNoKeys))];
            s.put("\x1b", Gap::Free, Gap::Inside);
            s.put(k, Gap::Inside, Gap::Inside);
            break;
        }
        case 10: case 11: case 12: string_piece(c, s); break;
        case 13: mouse_piece(c, s); break;
        case 14: raw_bytes(c, s); break;
        default: {
            // Pasted text: keys as typed ones.
            s.put(spelled(c, *kPasteBegin.at(0)), Gap::Free, Gap::Inside);
            for (unsigned n = c.below(20); n > 0; --n) {
                const std::uint8_t b = static_cast<std::uint8_t>(0x20 + c.below(95));
                s.put(std::string(1, static_cast<char>(b)), Gap::Free, Gap::Free);
                s.expect(ch(b));
            }
            s.put(spelled(c, *kPasteEnd.at(0)), Gap::Free, Gap::Inside);
        }
        }
    }
    return s;
}

Time pause(Gap g, std::uint8_t x) {
    const auto part = [x](Time range) { return range / 255 * x; };
    switch (g) {
    case Gap::Inside: return part(KeyDecoder::kEscWait - 1);
    case Gap::InString: return part(KeyDecoder::kStringWait - 1);
    case Gap::Free: return part(kLongest);
    case Gap::AfterEsc: return KeyDecoder::kEscWait + part(kLongest);
    case Gap::Settle: return KeyDecoder::kStringWait + part(kLongest);
    }
    return 0;
}

std::string show(const std::vector<KeyCode>& keys, std::size_t from, std::size_t to) {
    std::string s;
    for (std::size_t i = from; i < to && i < keys.size(); ++i) {
        s += keys[i].extended() ? "x" : "c";
        s += std::to_string(keys[i].code) + " ";
    }
    return s;
}

class Run {
public:
    explicit Run(const Stream& s) : s_(s) {}

    // The host's part while no bytes come: it wakes at each deadline.
    void wait_until(Time t) {
        for (int wakes = 0;; ++wakes) {
            const std::optional<Time> due = d_.deadline();
            if (!due || *due > t) break;
            FUZZ_CHECK(wakes < 4, "the deadline %llu does not move on", static_cast<unsigned long long>(*due));
            now_ = *due;
            d_.expire(now_, out_, &pasted_);
        }
        now_ = t;
    }

    void feed(std::size_t from, std::size_t to) {
        d_.feed(std::string_view(s_.bytes).substr(from, to - from), now_, out_, &pasted_);
        FUZZ_CHECK(pasted_.size() == out_.size(), "%zu paste flags for %zu keys", pasted_.size(), out_.size());
    }

    // The keys since the last raw run must be those of this part.
    void check_part() {
        const std::vector<KeyCode>& want = s_.keys[part_];
        const std::vector<KeyCode> got(out_.begin() + static_cast<std::ptrdiff_t>(part_start_), out_.end());
        FUZZ_CHECK(got == want, "keys of part %zu:\n  got  %s\n  want %s", part_, show(got, 0, got.size()).c_str(),
                   show(want, 0, want.size()).c_str());
    }

    void settle_raw() {
        wait_until(now_ + KeyDecoder::kStringWait);
        d_.expire(now_, out_, &pasted_);
        ++part_;
        part_start_ = out_.size();
    }

    void go(fuzz::Choices& c) {
        const std::size_t n = s_.bytes.size();
        const std::size_t raws = s_.raw_begin.size();
        std::size_t i = 0, raw = 0;
        bool in_raw = false;
        for (;;) {
            if (in_raw && i == s_.raw_end[raw]) {
                settle_raw();
                in_raw = false;
                ++raw;
            }
            if (!in_raw && raw < raws && i == s_.raw_begin[raw]) {
                d_.expire(now_, out_, &pasted_);
                check_part();
                in_raw = true;
            }
            if (i == n) break;
            // A read: up to a chosen length, a forced pause or a raw run's edge.
            const std::size_t len = c.below(4) == 0 ? n : 1 + c.below(24);
            const std::size_t edge = raw == raws ? n : in_raw ? s_.raw_end[raw] : s_.raw_begin[raw];
            std::size_t end = i + 1;
            while (end < n && end < edge && end - i < len && s_.gaps[end] != Gap::AfterEsc &&
                   s_.gaps[end] != Gap::Settle)
                ++end;
            feed(i, end);
            i = end;
            if (i < n) wait_until(now_ + pause(s_.gaps[i], c.byte()));
        }
        wait_until(now_ + kLongest);
        d_.expire(now_, out_, &pasted_);
        check_part();
    }

private:
    const Stream& s_;
    KeyDecoder d_;
    Time now_ = 0;
    std::vector<KeyCode> out_;
    std::vector<bool> pasted_;
    std::size_t part_ = 0, part_start_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Three quarters of the input choose the stream, the rest its reads.
    const std::size_t split = size - size / 4;
    fuzz::Choices stream_choices(data, split);
    fuzz::Choices read_choices(data + split, size - split);
    const Stream s = make_stream(stream_choices);
    Run run(s);
    run.go(read_choices);
    return 0;
}
