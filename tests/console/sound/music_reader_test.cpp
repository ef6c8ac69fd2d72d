// The music notation read command by command: settings, pitches, durations
// and every malformed form, without any queue or clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/sound/music.h"

namespace {

using con::sound::Articulation;
using con::sound::MusicCommand;
using con::sound::MusicReader;
using con::sound::MusicState;
using con::sound::PlayMode;
using con::sound::SoundEntry;

// hz, ticks, counts as note
struct E {
    unsigned hz;
    unsigned ticks;
    bool note;
    bool operator==(const E&) const = default;
};
std::ostream& operator<<(std::ostream& os, const E& e) {
    return os << "{" << e.hz << " Hz, " << e.ticks << " ticks" << (e.note ? ", note" : "") << "}";
}

// The entries a string gives, or nullopt at an error.
std::optional<std::vector<E>> read(std::string_view text, MusicState& st) {
    MusicReader r(text, st);
    std::vector<E> out;
    for (;;) {
        MusicCommand c = r.next();
        if (c.kind == MusicCommand::Kind::End) return out;
        if (c.kind == MusicCommand::Kind::Error) return std::nullopt;
        for (int i = 0; i < c.count; ++i) {
            const SoundEntry& e = c.entries[static_cast<std::size_t>(i)];
            out.push_back({e.hz, e.ticks, e.counts_as_note});
        }
    }
}

std::optional<std::vector<E>> read(std::string_view text) {
    MusicState st;
    return read(text, st);
}

TEST(PitchTable, OctavesHalveTheTopOctaveRoundingHalfUp) {
    EXPECT_EQ(con::sound::pitch_hz(0, 0), 65u);
    EXPECT_EQ(con::sound::pitch_hz(1, 0), 131u);
    EXPECT_EQ(con::sound::pitch_hz(2, 0), 262u);
    EXPECT_EQ(con::sound::pitch_hz(2, 9), 440u);
    EXPECT_EQ(con::sound::pitch_hz(4, 0), 1047u);   // 1046.5 rounds up
    EXPECT_EQ(con::sound::pitch_hz(6, 11), 7902u);
}

struct Case {
    const char* text;
    std::vector<E> entries;
};

class Reads : public ::testing::TestWithParam<Case> {};

TEST_P(Reads, FromDefaults) {
    auto got = read(GetParam().text);
    ASSERT_TRUE(got) << GetParam().text;
    EXPECT_EQ(*got, GetParam().entries) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Strings, Reads,
    ::testing::Values(
        Case{"c", {{1047, 262, true}, {0, 37, false}}},
        Case{"E", {{1319, 262, true}, {0, 37, false}}},
        Case{"e", {{1319, 262, true}, {0, 37, false}}},
        Case{"mfT60l15o1c", {{131, 138, true}, {0, 19, false}}},
        Case{"t200 l8 o1 c", {{131, 78, true}, {0, 10, false}}},
        // accidentals reach the black keys from either side
        Case{"o2f+", {{370, 262, true}, {0, 37, false}}},
        Case{"o2 f#", {{370, 262, true}, {0, 37, false}}},
        Case{"o2g-", {{370, 262, true}, {0, 37, false}}},
        Case{"o2a-", {{415, 262, true}, {0, 37, false}}},
        Case{"o2g#", {{415, 262, true}, {0, 37, false}}},
        // blanks and tabs anywhere, even inside a number
        Case{" o 2 \t f + 1 6 ", {{370, 64, true}, {0, 9, false}}},
        Case{"l1 5 c", {{1047, 69, true}, {0, 9, false}}},
        // a note's own length; 0 means the default
        Case{"c8", {{1047, 130, true}, {0, 18, false}}},
        Case{"c0", {{1047, 262, true}, {0, 37, false}}},
        // dots: 300 and 350 units
        Case{"c.", {{1047, 393, true}, {0, 55, false}}},
        Case{"c..", {{1047, 459, true}, {0, 64, false}}},
        Case{"c.........................", {{1047, 520, true}, {0, 73, false}}},
        // articulation
        Case{"ms c", {{1047, 225, true}, {0, 75, false}}},
        Case{"ml c", {{1047, 300, true}}},
        Case{"ml mn c", {{1047, 262, true}, {0, 37, false}}},
        // the shortest note: tone 4 units, its silence of 0 units not queued
        Case{"t255 l64 c", {{1047, 6, true}}},
        // notes by number keep the default length and take dots
        Case{"n1", {{65, 262, true}, {0, 37, false}}},
        Case{"n84", {{7902, 262, true}, {0, 37, false}}},
        Case{"n34.", {{440, 393, true}, {0, 55, false}}},
        // rests count as notes; P 0 does nothing
        Case{"n0", {{0, 300, true}}},
        Case{"p4", {{0, 300, true}}},
        Case{"p8.", {{0, 225, true}}},
        Case{"ms p4", {{0, 300, true}}},
        Case{"p0", {}},
        Case{"p0..", {}},
        Case{"", {}},
        Case{" \t ", {}},
        // octave steps stop at the ends
        Case{"o0 < c", {{65, 262, true}, {0, 37, false}}},
        Case{"o6 > c", {{4186, 262, true}, {0, 37, false}}},
        Case{"o3 > c < < c", {{1047, 262, true}, {0, 37, false}, {262, 262, true}, {0, 37, false}}}));

TEST(MusicReader, SettingsCarryOverFromStringToString) {
    MusicState st;
    EXPECT_EQ(*read("l8 c", st), (std::vector<E>{{1047, 130, true}, {0, 18, false}}));
    EXPECT_EQ(*read("o1 c", st), (std::vector<E>{{131, 130, true}, {0, 18, false}}));
    EXPECT_EQ(*read("t200 c", st), (std::vector<E>{{131, 78, true}, {0, 10, false}}));
    EXPECT_EQ(st.octave, 1);
    EXPECT_EQ(st.tempo, 200);
    EXPECT_EQ(st.length, 8);
    // A note's own length and N's octave change nothing.
    read("c16 n84", st);
    EXPECT_EQ(st.octave, 1);
    EXPECT_EQ(st.length, 8);
    read("mb ms", st);
    EXPECT_EQ(st.mode, PlayMode::Background);
    EXPECT_EQ(st.articulation, Articulation::Staccato);
    read("mf ml", st);
    EXPECT_EQ(st.mode, PlayMode::Foreground);
    EXPECT_EQ(st.articulation, Articulation::Legato);
}

class Rejects : public ::testing::TestWithParam<const char*> {};

TEST_P(Rejects, AsIllegalFunctionCall) { EXPECT_FALSE(read(GetParam())) << GetParam(); }

INSTANTIATE_TEST_SUITE_P(
    Strings, Rejects,
    ::testing::Values(
        // impossible accidentals
        "b#", "e+", "c-", "f-",
        // out of range
        "o7", "t31", "t256", "l0", "l65", "c65", "n85", "p65",
        // numbers that do not fit in 16 bits are not wrapped round
        "l65537", "c65540", "t 6 5 5 3 6", "o99999999999",
        // numbers missing at the end or before a letter
        "o", "l", "t", "p", "n", "o c", "l c", "t c", "p c", "n c", "o.", "n<",
        // bad M commands
        "m", "mx", "m c", "m1",
        // no command
        "x", "h", ";", "c;d", "c\nd", "1", ".", "#", "c,d", "\x80"));

TEST(MusicReader, ErrorComesAtTheBadCommandAfterTheGoodOnes) {
    MusicState st;
    MusicReader r("o2 c x", st);
    EXPECT_EQ(r.next().kind, MusicCommand::Kind::Done);
    MusicCommand note = r.next();
    EXPECT_EQ(note.kind, MusicCommand::Kind::Done);
    EXPECT_EQ(note.count, 2);
    EXPECT_EQ(r.next().kind, MusicCommand::Kind::Error);
}

TEST(Durations, UnitsBecomeOneAndAHalfTicksCappedAt65535) {
    EXPECT_EQ(con::sound::units_to_ticks(0), 0);
    EXPECT_EQ(con::sound::units_to_ticks(1), 1);
    EXPECT_EQ(con::sound::units_to_ticks(175), 262);
    EXPECT_EQ(con::sound::units_to_ticks(43690), 65535);
    EXPECT_EQ(con::sound::units_to_ticks(65535), 65535);
    EXPECT_EQ(con::sound::base_units(120, 4), 200u);
    EXPECT_EQ(con::sound::base_units(32, 1), 3000u);
}

}  // namespace
