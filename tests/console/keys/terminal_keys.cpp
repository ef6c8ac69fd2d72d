// The terminal key decoder: every form of the key forms' table in each of
// its spellings, the Esc rule, typed non-ASCII characters and sequences
// that must vanish whole.
#include "console/keys/key_decoder.h"
#include "console/keys/key_forms.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <set>
#include <tuple>
#include <string>
#include <vector>

namespace {

using con::IntroBytes;
using con::KeyCode;
using con::KeyDecoder;
using con::KeyForm;
using con::Time;
namespace scan = con::scan;

KeyCode ch(int c) { return KeyCode::character(static_cast<std::uint8_t>(c)); }
KeyCode ext(std::uint8_t s) { return KeyCode::scan(s); }
KeyCode uni(int c, char32_t text) { return KeyCode::unicode(static_cast<std::uint8_t>(c), text); }

std::string show(const std::vector<KeyCode>& keys) {
    std::string s;
    for (const KeyCode& k : keys) {
        s += k.extended() ? "x" : "c";
        s += std::to_string(k.code);
        if (k.text != 0) s += "u" + std::to_string(static_cast<std::uint32_t>(k.text));
        s += " ";
    }
    return s;
}

// All bytes arrive in one read, then the Esc wait runs out.
std::vector<KeyCode> decode(const std::string& bytes) {
    KeyDecoder d;
    std::vector<KeyCode> out;
    d.feed(bytes, 0, out);
    d.expire(KeyDecoder::kEscWait, out);
    return out;
}

struct Case {
    const char* name;
    std::string bytes;
    std::vector<KeyCode> keys;
};

class DecodeTable : public ::testing::TestWithParam<Case> {};

TEST_P(DecodeTable, GivesThePcKeys) {
    const Case& c = GetParam();
    EXPECT_EQ(show(decode(c.bytes)), show(c.keys)) << c.name;
}

const std::string E = "\x1b";

INSTANTIATE_TEST_SUITE_P(
    Keys, DecodeTable,
    ::testing::Values(
        // Plain bytes.
        Case{"printable", "aZ7 ~", {ch('a'), ch('Z'), ch('7'), ch(' '), ch('~')}},
        Case{"enter as CR or LF", "\r\n", {ch(13), ch(13)}},
        Case{"backspace as DEL or BS", "\x7f\x08", {ch(8), ch(8)}},
        Case{"tab", "\t", {ch(9)}},
        Case{"ctrl letters", "\x01\x03\x11\x13\x1a", {ch(1), ch(3), ch(17), ch(19), ch(26)}},
        Case{"NUL is no key", std::string("a\0b", 3), {ch('a'), ch('b')}},
        Case{"lone esc", E, {ch(27)}},
        Case{"esc esc", E + E, {ch(27), ch(27)}},
        Case{"esc then enter", E + "\r", {ch(27), ch(13)}},
        // F1 as the three families send it (the rest: KeyForms below).
        Case{"F1 SS3 vt220 linux", E + "OP" + E + "[11~" + E + "[[A", {ext(59), ext(59), ext(59)}},
        Case{"arrows with modifiers", E + "[1;5A" + E + "O5D" + "\x9b" "1;2B", {ext(72), ext(75), ext(80)}},
        // Typed characters beyond ASCII come back as their CP437 byte.
        Case{"utf8 to cp437", "\xc3\xa9\xc3\x84\xe2\x95\x94\xc2\xa0", {ch(130), ch(142), ch(201), ch(255)}},
        // Characters the code page lacks: keys of their own, whose byte
        // is what the screen shows for them (ý č ő ł as their letters, the
        // euro sign, Cyrillic and Chinese as ■).
        Case{"utf8 without cp437 code", "\xe2\x82\xac" "a", {uni(254, U'\u20ac'), ch('a')}},
        Case{"latin letters", "\xc3\xbd\xc4\x8d\xc5\x91\xc5\x82",
             {uni('y', U'\u00fd'), uni('c', U'\u010d'), uni(148, U'\u0151'), uni('l', U'\u0142')}},
        Case{"other scripts", "\xd0\xb6\xe4\xb8\xad\xf0\x9f\x98\x80", {uni(254, U'\u0436'), uni(254, U'\u4e2d'), uni(254, U'\U0001f600')}},
        Case{"glyph of a control code is no ctrl key", "\xe2\x98\xba", {}},
        Case{"broken utf8 dropped", "\xc3" "a" "\x80" "\xff" "b", {ch('a'), ch('b')}},
        Case{"overlong utf8 dropped", "\xc1\x81\xe0\x81\x81" "c", {ch('c')}},
        // Sequences that name no key vanish whole.
        Case{"cursor report", E + "[24;80R" + "x", {ch('x')}},
        Case{"private and mouse forms", E + "[?1;2c" + E + "[<0;3;4M" + E + "[I" + "x", {ch('x')}},
        Case{"paste brackets", E + "[200~hi" + E + "[201~", {ch('h'), ch('i')}},
        Case{"alt letter", E + "x" + "y", {ch('y')}},
        Case{"unknown SS3", E + "Oz" + "y", {ch('y')}},
        Case{"sequence cut by esc", E + "[1" + E + "[A", {ext(72)}},
        Case{"sequence cut by control", E + "[1\r", {ch(13)}},
        Case{"cut-off sequence dropped at timeout", E + "[1;", {}},
        // Strings the terminal sends vanish whole, in 7-bit and 8-bit forms.
        Case{"OSC ended by BEL", E + "]0;a title\a" + "x", {ch('x')}},
        Case{"OSC ended by ST", E + "]11;rgb:0000/1111/2222" + E + "\\" + "x", {ch('x')}},
        Case{"DCS APC PM SOS", E + "P1$r0m" + E + "\\" + E + "_apc;x" + E + "\\" + E + "^pm" + E + "\\" + E + "Xsos" + E + "\\" + "x",
             {ch('x')}},
        Case{"C1 strings and ST", "\x9d" "0;t\x07" "\x90" "q1\x9c" "\x9f" "a\x9c" "\x9e" "p\x9c" "\x98" "s\x9c" "x", {ch('x')}},
        Case{"C1 strings as UTF-8", "\xc2\x9d" "0;t" "\xc2\x9c" "\xc2\x90" "d" "\xc2\x9c" "x", {ch('x')}},
        Case{"ST byte within a UTF-8 character", E + "]0;\xc4\x9c" "ok\a" "x", {ch('x')}},
        Case{"string cancelled by CAN or SUB", E + "]0;ab\x18" "x" + E + "Pq\x1a" "y", {ch('x'), ch('y')}},
        Case{"string cut by a sequence", E + "]0;ab" + E + "[A", {ext(72)}},
        Case{"string cut by esc and a control", E + "]0;ab" + E + "\r" "x", {ch('x')}},
        Case{"X10 mouse report", E + "[M !!" + "x" + E + "[M\xff\xfe\x80" + "y", {ch('x'), ch('y')}},
        Case{"8-bit cursor report", "\x9b" "24;80R" "x", {ch('x')}},
        Case{"alt with a string's letter begins a string", E + "]" + "abc", {}}),
    [](const ::testing::TestParamInfo<Case>& info) {
        std::string n;
        for (const char* p = info.param.name; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return n;
    });

// A sequence as text for a message: its control bytes in hex.
std::string visible(const std::string& bytes) {
    std::string s;
    for (unsigned char b : bytes) {
        if (b >= 0x20 && b < 0x7f) {
            s += static_cast<char>(b);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", b);
            s += hex;
        }
    }
    return s;
}

// Every form of the table, in each of its spellings (introducer as ESC and
// a letter, 8-bit control or UTF-8 character; with modifiers or without),
// gives its key between typed letters: in one read, and a byte at a time
// within the Esc wait.
TEST(KeyForms, EveryFormInEverySpellingGivesItsKey) {
    int forms = 0;
    for (const KeyForm& f : con::key_forms()) {
        if (f.does != KeyForm::Does::Key) continue;
        ++forms;
        for (IntroBytes intro : {IntroBytes::Esc, IntroBytes::C1, IntroBytes::Utf8}) {
            for (int modifier : {0, 2, 5, 16}) {
                const std::string bytes = con::key_form_bytes(f, intro, modifier);
                const std::string want = show({ch('a'), f.key, ch('b')});
                EXPECT_EQ(show(decode("a" + bytes + "b")), want) << visible(bytes);
                KeyDecoder d;
                std::vector<KeyCode> out;
                Time t = 0;
                for (char b : "a" + bytes + "b") d.feed(std::string(1, b), t += KeyDecoder::kEscWait - 1, out);
                EXPECT_EQ(show(out), want) << visible(bytes) << " a byte at a time";
            }
        }
    }
    EXPECT_GE(forms, 40);
}

// A sequence of a form the table lacks gives no key, and the key after it
// still comes: every number before '~', every final byte after ESC [ 1 ; 2
// (no cursor report) and ESC O, every byte after ESC [ [.
TEST(KeyForms, SequencesNotInTheTableGiveNoKey) {
    using Intro = KeyForm::Intro;
    auto none = [](const std::string& bytes) {
        EXPECT_EQ(show(decode(bytes + "x")), show({ch('x')})) << visible(bytes);
    };
    for (int n = 0; n <= 300; ++n) {
        if (con::find_key_form(Intro::Csi, '~', n)) continue;
        none("\x1b[" + std::to_string(n) + "~");
        none("\x1b[" + std::to_string(n) + ";5~");
    }
    for (int b = 0x40; b <= 0x7e; ++b) {
        const std::string final(1, static_cast<char>(b));
        if (b != '~' && !con::find_key_form(Intro::Csi, static_cast<std::uint8_t>(b), 0)) none("\x1b[1;2" + final);
        if (!con::find_key_form(Intro::Ss3, static_cast<std::uint8_t>(b), 0)) none("\x1bO" + final);
    }
    for (int b = 0x20; b <= 0x7e; ++b)
        if (!con::find_key_form(Intro::LinuxF, static_cast<std::uint8_t>(b), 0))
            none("\x1b[[" + std::string(1, static_cast<char>(b)));
}

// The table's own rules: no row hides another, each key row names a key,
// a number only before '~', the paste marks there once each, and every
// extended key the programs read has a form.
TEST(KeyForms, TheTableIsWhole) {
    std::set<std::tuple<KeyForm::Intro, int, int>> seen;
    std::set<int> scans;
    int begins = 0, ends = 0;
    for (const KeyForm& f : con::key_forms()) {
        EXPECT_TRUE(seen.insert({f.intro, f.final, f.number}).second) << "twice: " << f.final << f.number;
        EXPECT_EQ(f.number != 0, f.final == '~') << f.final << f.number;
        EXPECT_EQ(&f, con::find_key_form(f.intro, f.final, f.number));
        EXPECT_EQ(f.does == KeyForm::Does::Key, !f.key.empty()) << f.final << f.number;
        if (f.key.extended()) scans.insert(f.key.code);
        begins += f.does == KeyForm::Does::PasteBegin;
        ends += f.does == KeyForm::Does::PasteEnd;
    }
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(ends, 1);
    for (int s = scan::F1; s <= scan::F10; ++s) EXPECT_TRUE(scans.count(s)) << "no form of scan code " << s;
    for (int s : {scan::Home, scan::Up, scan::PgUp, scan::Left, scan::Right, scan::End, scan::Down, scan::PgDn,
                  scan::Ins, scan::Del})
        EXPECT_TRUE(scans.count(s)) << "no form of scan code " << s;
}

TEST(KeyDecoderTiming, LoneEscWaitsForTheQuietTime) {
    KeyDecoder d;
    std::vector<KeyCode> out;
    const Time t0 = 1000 * con::kUnitsPerMs;
    d.feed("\x1b", t0, out);
    EXPECT_TRUE(out.empty());
    ASSERT_TRUE(d.deadline().has_value());
    EXPECT_EQ(*d.deadline(), t0 + KeyDecoder::kEscWait);
    d.expire(t0 + KeyDecoder::kEscWait - 1, out);
    EXPECT_TRUE(out.empty());
    d.expire(t0 + KeyDecoder::kEscWait, out);
    EXPECT_EQ(show(out), show({ch(27)}));
    EXPECT_FALSE(d.deadline().has_value());
}

// ESCDELAY in milliseconds, kept within bounds; anything but digits leaves
// the usual wait.
TEST(KeyDecoderTiming, EscDelayChoosesTheWait) {
    const std::vector<std::pair<const char*, long>> cases = {
        {nullptr, 25}, {"", 25}, {"abc", 25}, {"12x", 25}, {"-5", 25}, {" 50", 25}, {"100", 100},
        {"0", 5}, {"3", 5}, {"1000", 1000}, {"5000", 1000}, {"99999999999999999999999", 1000},
    };
    for (const auto& [value, ms] : cases)
        EXPECT_EQ(KeyDecoder::esc_wait_for(value), ms * con::kUnitsPerMs) << (value ? value : "unset");
}

// An arrow key whose bytes come 40 ms apart: Esc and two letters with the
// usual wait, the arrow with ESCDELAY=100.
TEST(KeyDecoderTiming, SplitArrowKeyWithinTheEscDelay) {
    for (const char* escdelay : {static_cast<const char*>(nullptr), "100"}) {
        KeyDecoder d;
        d.set_esc_wait(KeyDecoder::esc_wait_for(escdelay));
        std::vector<KeyCode> out;
        d.feed("\x1b", 0, out);
        d.expire(40 * con::kUnitsPerMs, out);
        d.feed("[A", 40 * con::kUnitsPerMs, out);
        d.expire(500 * con::kUnitsPerMs, out);
        const std::vector<KeyCode> want = escdelay ? std::vector{ext(72)} : std::vector{ch(27), ch('['), ch('A')};
        EXPECT_EQ(show(out), show(want)) << (escdelay ? escdelay : "unset");
    }
}

TEST(KeyDecoderTiming, SequenceSplitAcrossReadsWithinTheWait) {
    KeyDecoder d;
    std::vector<KeyCode> out;
    d.feed("\x1b", 0, out);
    d.feed("[", 10 * con::kUnitsPerMs, out);
    // The wait counts from the latest byte.
    d.expire(30 * con::kUnitsPerMs, out);
    d.feed("1", 30 * con::kUnitsPerMs, out);
    d.feed("1~", 50 * con::kUnitsPerMs, out);
    EXPECT_EQ(show(out), show({ext(scan::F1)}));
}

TEST(KeyDecoderTiming, BytesAfterTheWaitAreKeysOfTheirOwn) {
    KeyDecoder d;
    std::vector<KeyCode> out;
    d.feed("\x1b", 0, out);
    d.feed("[A", 40 * con::kUnitsPerMs, out);
    EXPECT_EQ(show(out), show({ch(27), ch('['), ch('A')}));
}

// Strings and mouse reports split across reads are dropped whole; one left
// open ends after kStringWait of silence or kStringMax bytes, and needs no
// wake-up meanwhile.
TEST(KeyDecoderStrings, SplitAcrossReadsOrLeftOpen) {
    const Time ms = con::kUnitsPerMs;
    KeyDecoder d;
    std::vector<KeyCode> out;
    d.feed("\x1b]0;ti", 0, out);
    EXPECT_FALSE(d.deadline().has_value());
    d.feed("tle", 1 * ms, out);
    d.feed("\x1b", 2 * ms, out);
    d.feed("\\x", 3 * ms, out);
    d.feed("\x1b[M", 4 * ms, out);
    d.feed(" !", 5 * ms, out);
    d.feed("!y", 6 * ms, out);
    d.feed("\x1bPq", 10 * ms, out);
    d.feed("z", 10 * ms + KeyDecoder::kStringWait - 1, out);   // still within
    d.feed("w", 10 * ms + 2 * KeyDecoder::kStringWait, out);    // over: a key
    EXPECT_EQ(show(out), show({ch('x'), ch('y'), ch('w')}));

    out.clear();
    d.feed("\x1b]" + std::string(KeyDecoder::kStringMax, 'a') + "\a" + "b", 0, out);
    EXPECT_EQ(show(out), show({ch('b')}));
    out.clear();
    d.feed("\x1b]" + std::string(KeyDecoder::kStringMax, 'a') + "\x1b\\" + "b", 0, out);
    EXPECT_EQ(show(out), show({ch('b')}));   // ESC \ right at the bound ends it too
    out.clear();
    d.feed("\x1b]" + std::string(KeyDecoder::kStringMax + 3, 'a'), 0, out);
    EXPECT_EQ(show(out), show({ch('a'), ch('a')}));   // the bytes past the bound
}

std::vector<bool> paste_flags(KeyDecoder& d, const std::string& bytes, Time at, std::vector<KeyCode>& out) {
    std::vector<bool> flags;
    const std::size_t before = out.size();
    d.feed(bytes, at, out, &flags);
    EXPECT_EQ(flags.size(), out.size() - before);
    return flags;
}

TEST(KeyDecoderPaste, KeysBetweenTheMarksArePasted) {
    KeyDecoder d;
    std::vector<KeyCode> out;
    auto flags = paste_flags(d, "a\x1b[200~h\x1b[Ai\r\x1b[201~b", 0, out);
    EXPECT_EQ(show(out), show({ch('a'), ch('h'), ext(72), ch('i'), ch(13), ch('b')}));
    EXPECT_EQ(flags, (std::vector<bool>{false, true, true, true, true, false}));

    // Bounded: past kPasteKeys the rest comes as typed keys.
    out.clear();
    flags = paste_flags(d, "\x1b[200~" + std::string(KeyDecoder::kPasteKeys + 2, 'p') + "\x1b[201~", 0, out);
    ASSERT_EQ(flags.size(), static_cast<std::size_t>(KeyDecoder::kPasteKeys + 2));
    EXPECT_TRUE(flags[KeyDecoder::kPasteKeys - 1]);
    EXPECT_FALSE(flags[KeyDecoder::kPasteKeys]);

    // The marks in their 8-bit spellings too.
    const KeyForm* begin = con::find_key_form(KeyForm::Intro::Csi, '~', 200);
    const KeyForm* end = con::find_key_form(KeyForm::Intro::Csi, '~', 201);
    ASSERT_TRUE(begin && end);
    for (IntroBytes intro : {IntroBytes::C1, IntroBytes::Utf8}) {
        out.clear();
        flags = paste_flags(d, con::key_form_bytes(*begin, intro) + "h" + con::key_form_bytes(*end, intro) + "b", 0, out);
        EXPECT_EQ(show(out), show({ch('h'), ch('b')}));
        EXPECT_EQ(flags, (std::vector<bool>{true, false}));
    }

    // A closing mark that never comes: the paste ends after kStringWait.
    out.clear();
    flags = paste_flags(d, "\x1b[200~p", 0, out);
    auto later = paste_flags(d, "q", KeyDecoder::kStringWait / 2, out);
    auto after = paste_flags(d, "r", KeyDecoder::kStringWait * 2, out);
    EXPECT_EQ(flags, std::vector<bool>{true});
    EXPECT_EQ(later, std::vector<bool>{true});
    EXPECT_EQ(after, std::vector<bool>{false});
}

TEST(KeyDecoderTiming, CharacterSplitAcrossReads) {
    KeyDecoder d;
    std::vector<KeyCode> out;
    d.feed("\xe2\x95", 0, out);
    d.feed("\x97", 1, out);
    EXPECT_EQ(show(out), show({ch(187)}));   // ╗
}

}  // namespace
