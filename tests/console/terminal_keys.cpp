// The terminal key decoder: every common form of each key, the Esc rule,
// typed non-ASCII characters and sequences that must vanish whole.
#include "console/keys/key_decoder.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace {

using con::KeyCode;
using con::KeyDecoder;
using con::Time;
namespace scan = con::scan;

KeyCode ch(int c) { return KeyCode::character(static_cast<std::uint8_t>(c)); }
KeyCode ext(std::uint8_t s) { return KeyCode::scan(s); }

// Spells keys out as text such as "x72 c13 ", so that a failed comparison can be read. The prefix
// matters: code 72 is the up arrow as an extended key but the letter H as a character.
std::string show(const std::vector<KeyCode>& keys) {
    std::string s;
    for (const KeyCode& k : keys) {
        s += k.extended() ? "x" : "c";
        s += std::to_string(k.code) + " ";
    }
    return s;
}

// All bytes arrive in one read, then the Esc wait runs out.
std::vector<KeyCode> decode(const std::string& bytes) {
    // The bytes come in at time 0, so expiring at kEscWait is the earliest moment at which a
    // pending Esc is settled: a lone one becomes key 27, while a sequence cut off in the middle,
    // such as Esc [ 1 ;, gives nothing.
    KeyDecoder d;
    std::vector<KeyCode> out;
    d.feed(bytes, 0, out);
    d.expire(KeyDecoder::kEscWait, out);
    return out;
}

// The bytes are a std::string rather than a C string so that a case can hold a NUL, given with an
// explicit length. The name also becomes part of the test's name, so it must stay unique once its
// punctuation is replaced.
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

// Kept as a string of its own because a hex escape takes in every hex digit that follows: "\x1b"
// written together with a letter from A to F would be read as one longer number.
const std::string E = "\x1b";

// Cases for input that must vanish mostly end in a plain letter such as x. Its arrival as the one
// key shows that the decoder found the exact end of the sequence, neither leaking its tail as
// typed keys nor swallowing what comes next. Literals are split, as in "\xac" "a", wherever a hex
// digit follows a hex escape.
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
        // Function keys in their three families.
        Case{"F1-F4 SS3", E + "OP" + E + "OQ" + E + "OR" + E + "OS",
             {ext(scan::F1), ext(scan::F2), ext(scan::F3), ext(scan::F4)}},
        Case{"F1-F5 vt220", E + "[11~" + E + "[12~" + E + "[13~" + E + "[14~" + E + "[15~",
             {ext(59), ext(60), ext(61), ext(62), ext(63)}},
        Case{"F6-F10", E + "[17~" + E + "[18~" + E + "[19~" + E + "[20~" + E + "[21~",
             {ext(64), ext(65), ext(66), ext(67), ext(68)}},
        Case{"F1-F5 linux console", E + "[[A" + E + "[[B" + E + "[[C" + E + "[[D" + E + "[[E",
             {ext(59), ext(60), ext(61), ext(62), ext(63)}},
        Case{"F1-F4 CSI letters", E + "[P" + E + "[1;2S", {ext(scan::F1), ext(scan::F4)}},
        // Cursor keys.
        Case{"arrows CSI", E + "[A" + E + "[B" + E + "[C" + E + "[D",
             {ext(72), ext(80), ext(77), ext(75)}},
        Case{"arrows SS3", E + "OA" + E + "OB" + E + "OC" + E + "OD",
             {ext(72), ext(80), ext(77), ext(75)}},
        Case{"home end letters", E + "[H" + E + "[F" + E + "OH" + E + "OF",
             {ext(71), ext(79), ext(71), ext(79)}},
        Case{"home end tilde", E + "[1~" + E + "[4~" + E + "[7~" + E + "[8~",
             {ext(71), ext(79), ext(71), ext(79)}},
        Case{"ins del pgup pgdn", E + "[2~" + E + "[3~" + E + "[5~" + E + "[6~",
             {ext(82), ext(83), ext(73), ext(81)}},
        Case{"modifiers ignored", E + "[1;5A" + E + "[1;2D" + E + "[5;5~" + E + "[15;2~" + E + "O5P",
             {ext(72), ext(75), ext(73), ext(63), ext(59)}},
        Case{"keypad enter", E + "OM", {ch(13)}},
        // Typed characters beyond ASCII come back as their CP437 byte.
        Case{"utf8 to cp437", "\xc3\xa9\xc3\x84\xe2\x95\x94\xc2\xa0", {ch(130), ch(142), ch(201), ch(255)}},
        Case{"utf8 without cp437 code", "\xe2\x82\xac" "a", {ch('a')}},   // euro sign
        // ý č ő ł: letters the code page lacks, typed as the screen shows them
        Case{"latin letters", "\xc3\xbd\xc4\x8d\xc5\x91\xc5\x82", {ch('y'), ch('c'), ch(148), ch('l')}},
        Case{"glyph of a control code is no ctrl key", "\xe2\x98\xba", {}},
        Case{"broken utf8 dropped", "\xc3" "a" "\x80" "\xff" "b", {ch('a'), ch('b')}},
        Case{"overlong utf8 dropped", "\xc1\x81\xe0\x81\x81" "c", {ch('c')}},
        // Sequences that name no key vanish whole.
        Case{"F11 F12", E + "[23~" + E + "[24~" + "x", {ch('x')}},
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
        Case{"8-bit CSI and SS3", "\x9b" "A" "\x9b" "24;80R" "\x8f" "P", {ext(72), ext(scan::F1)}},
        Case{"alt with a string's letter begins a string", E + "]" + "abc", {}}),
    [](const ::testing::TestParamInfo<Case>& info) {
        std::string n;
        // Test names may not hold spaces or punctuation, so "F1-F4 SS3" becomes F1_F4_SS3. The
        // cast is needed because isalnum is undefined for negative char values.
        for (const char* p = info.param.name; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return n;
    });

TEST(KeyDecoderTiming, LoneEscWaitsForTheQuietTime) {
    KeyDecoder d;
    std::vector<KeyCode> out;
    // A start other than zero shows that the deadline is a point in time and not a mere length.
    const Time t0 = 1000 * con::kUnitsPerMs;
    d.feed("\x1b", t0, out);
    // No key yet: the Esc may still turn out to be the first byte of a sequence.
    EXPECT_TRUE(out.empty());
    ASSERT_TRUE(d.deadline().has_value());
    EXPECT_EQ(*d.deadline(), t0 + KeyDecoder::kEscWait);
    // The limit is tested from both sides: one unit before the deadline nothing comes out, at the
    // deadline itself the Esc does.
    d.expire(t0 + KeyDecoder::kEscWait - 1, out);
    EXPECT_TRUE(out.empty());
    d.expire(t0 + KeyDecoder::kEscWait, out);
    EXPECT_EQ(show(out), show({ch(27)}));
    // With the Esc delivered nothing is pending, so a caller that sleeps until the deadline has
    // nothing left to wake for.
    EXPECT_FALSE(d.deadline().has_value());
}

// ESCDELAY in milliseconds, kept within bounds; anything but digits leaves
// the usual wait.
TEST(KeyDecoderTiming, EscDelayChoosesTheWait) {
    // Numbers are held between 5 and 1000 ms, even one too long for any integer type, which gives
    // 1000 and not the default. A sign, a leading blank or a trailing letter makes the whole value
    // count as unset, 25 ms.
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
    // The cast gives both elements the type const char*; a bare nullptr beside a string literal
    // would leave the list without a common type and not compile.
    for (const char* escdelay : {static_cast<const char*>(nullptr), "100"}) {
        KeyDecoder d;
        d.set_esc_wait(KeyDecoder::esc_wait_for(escdelay));
        std::vector<KeyCode> out;
        d.feed("\x1b", 0, out);
        // 40 ms is past the usual 25 but short of 100, so this call releases the Esc in the first
        // round and leaves it pending in the second.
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
    // The last byte came at 10 ms, so the expiry at 30 ms is 20 ms into the wait and must change
    // nothing. Counted from the Esc it would be 30 ms, over the usual 25, and the sequence would
    // be lost.
    d.feed("1", 30 * con::kUnitsPerMs, out);
    d.feed("1~", 50 * con::kUnitsPerMs, out);
    EXPECT_EQ(show(out), show({ext(scan::F1)}));
}

TEST(KeyDecoderTiming, BytesAfterTheWaitAreKeysOfTheirOwn) {
    KeyDecoder d;
    std::vector<KeyCode> out;
    d.feed("\x1b", 0, out);
    // Nothing calls expire() in between, so feed() itself has to see that the wait ran out and
    // deliver the Esc before it looks at the new bytes.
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
    // An open string sets no deadline, unlike a lone Esc: running out of time would yield no key,
    // so there is nothing to wake up for.
    EXPECT_FALSE(d.deadline().has_value());
    d.feed("tle", 1 * ms, out);
    d.feed("\x1b", 2 * ms, out);
    d.feed("\\x", 3 * ms, out);
    // This mouse report has three bytes after the M, here split two and one, so the y after them
    // is the first byte that is a key again.
    d.feed("\x1b[M", 4 * ms, out);
    d.feed(" !", 5 * ms, out);
    d.feed("!y", 6 * ms, out);
    d.feed("\x1bPq", 10 * ms, out);
    // One unit less than the wait since the q, so the string is still open and takes the z. The w
    // then comes kStringWait + 1 after the z, which is too late to belong to it.
    d.feed("z", 10 * ms + KeyDecoder::kStringWait - 1, out);   // still within
    d.feed("w", 10 * ms + 2 * KeyDecoder::kStringWait, out);    // over: a key
    EXPECT_EQ(show(out), show({ch('x'), ch('y'), ch('w')}));

    out.clear();
    // Exactly kStringMax bytes of content still leave room for the closing byte, so the BEL is
    // taken as the end and not as a key.
    d.feed("\x1b]" + std::string(KeyDecoder::kStringMax, 'a') + "\a" + "b", 0, out);
    EXPECT_EQ(show(out), show({ch('b')}));
    out.clear();
    d.feed("\x1b]" + std::string(KeyDecoder::kStringMax, 'a') + "\x1b\\" + "b", 0, out);
    EXPECT_EQ(show(out), show({ch('b')}));   // ESC \ right at the bound ends it too
    out.clear();
    d.feed("\x1b]" + std::string(KeyDecoder::kStringMax + 3, 'a'), 0, out);
    // Three bytes too many give two keys: the first byte over the bound still goes with the
    // string, and typing resumes with the one after it.
    EXPECT_EQ(show(out), show({ch('a'), ch('a')}));   // the bytes past the bound
}

std::vector<bool> paste_flags(KeyDecoder& d, const std::string& bytes, Time at, std::vector<KeyCode>& out) {
    std::vector<bool> flags;
    // The key list grows over several calls while the flags are new for each, so only the keys
    // added by this feed are compared: one flag for each key.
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
    // The marks themselves give neither key nor flag. Between them everything is flagged, the
    // arrow and Enter as well as the letters.
    EXPECT_EQ(flags, (std::vector<bool>{false, true, true, true, true, false}));

    // Bounded: past kPasteKeys the rest comes as typed keys.
    out.clear();
    flags = paste_flags(d, "\x1b[200~" + std::string(KeyDecoder::kPasteKeys + 2, 'p') + "\x1b[201~", 0, out);
    // An assertion that stops the test, since the next lines index into the flags. The exact count
    // also shows that the closing mark vanishes even though the paste has already ended at its
    // bound.
    ASSERT_EQ(flags.size(), static_cast<std::size_t>(KeyDecoder::kPasteKeys + 2));
    EXPECT_TRUE(flags[KeyDecoder::kPasteKeys - 1]);
    EXPECT_FALSE(flags[KeyDecoder::kPasteKeys]);

    // A closing mark that never comes: the paste ends after kStringWait.
    out.clear();
    flags = paste_flags(d, "\x1b[200~p", 0, out);
    auto later = paste_flags(d, "q", KeyDecoder::kStringWait / 2, out);
    // The r comes one and a half waits after the q, so this feed ends the paste by itself, without
    // a call to expire(), and reports a typed key.
    auto after = paste_flags(d, "r", KeyDecoder::kStringWait * 2, out);
    EXPECT_EQ(flags, std::vector<bool>{true});
    EXPECT_EQ(later, std::vector<bool>{true});
    EXPECT_EQ(after, std::vector<bool>{false});
}

TEST(KeyDecoderTiming, CharacterSplitAcrossReads) {
    KeyDecoder d;
    std::vector<KeyCode> out;
    // Two of the three bytes of U+2557. They have to be kept for the next read and not dropped as
    // broken UTF-8; the third then completes the character, whose CP437 code is 187.
    d.feed("\xe2\x95", 0, out);
    d.feed("\x97", 1, out);
    EXPECT_EQ(show(out), show({ch(187)}));   // ╗
}

}  // namespace
