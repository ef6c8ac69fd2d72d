// play_music, play_tone and the tone generator on the virtual clock: the
// tones sounded, to the sound tick, and the moments the calls return.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/platform/platform.h"
#include "console/virtual/virtual_platform.h"
#include "console/sound.h"
#include "console/sound/host.h"

namespace {

using con::kUnitsPerSoundTick;

con::VirtualResult run(const std::function<void()>& program, const std::string& keys = "") {
    con::VirtualOptions o;
    o.keys = keys;
    o.settle = con::ms_to_units(600'000);
    return con::run_virtual(program, o);
}

// Lets the queue drain.
void drain() {
    while (con::sound_host::busy()) con::delay_ms(1);
}

std::uint64_t now_ticks() { return con::platform().now() / kUnitsPerSoundTick; }

// Each generator change as {hz, ticks until the next change}; the last one
// (silence after the queue ran out) has no length.
std::vector<std::pair<unsigned, std::uint64_t>> spans(const con::VirtualResult& r) {
    std::vector<std::pair<unsigned, std::uint64_t>> out;
    for (std::size_t i = 0; i + 1 < r.tones.size(); ++i)
        out.push_back({r.tones[i].hz, (r.tones[i + 1].at - r.tones[i].at) / kUnitsPerSoundTick});
    return out;
}

using Spans = std::vector<std::pair<unsigned, std::uint64_t>>;

TEST(PlayMusic, StringsFollowEachOtherToTheTickWithTheirSettingsKept) {
    auto r = run([] {
        con::play_music("l8 c");
        con::play_music("o1 c");
        con::play_music("t200 c");
        con::play_music("c");   // still octave 1, tempo 200, length 8
        drain();
    });
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(spans(r), (Spans{{1047, 130}, {0, 18}, {131, 130}, {0, 18}, {131, 78}, {0, 10}, {131, 78}, {0, 10}}));
    EXPECT_EQ(r.tones.back().hz, 0u);
    // the first entry starts at the first tick after the string was read
    EXPECT_EQ(r.tones.front().at, kUnitsPerSoundTick);
    EXPECT_EQ(r.tones.front().divisor, 1193180u / 1047);
}

TEST(PlayMusic, ForegroundReturnsInTheLastTickOfTheToneBeforeTheLastNote) {
    struct Case {
        const char* first;    // played before, or ""
        const char* text;
        std::uint64_t returns_at;   // sound tick
    };
    const Case cases[] = {
        {"", "c", 0},              // idle player: at once
        {"", "c d e", 561},        // second tone taken at tick 300, 262 ticks
        {"c", "d", 262},           // the earlier note's tone ends at 263
        {"", "ml c d", 300},       // legato: the first tone itself
        {"", "mb c d e", 0},       // background: no wait
        {"", "o2 t60", 0},         // nothing queued
    };
    for (const Case& c : cases) {
        std::uint64_t at = 99999;
        auto r = run([&] {
            if (*c.first) con::play_music(c.first);
            con::play_music(c.text);
            at = now_ticks();
            drain();
        });
        ASSERT_TRUE(r.ended);
        EXPECT_EQ(at, c.returns_at) << c.first << " / " << c.text;
    }
}

TEST(PlayMusic, BackgroundNotesPlayWhileTheProgramGoesOn) {
    auto r = run([] {
        con::play_music("mb c d");
        con::delay_ms(100);
        con::play_music("e");
        drain();
    });
    EXPECT_EQ(spans(r), (Spans{{1047, 262}, {0, 37}, {1175, 262}, {0, 37}, {1319, 262}, {0, 37}}));
}

TEST(PlayMusic, TheThirtyNinthEntryWaitsForThePlayer) {
    // legato notes: one entry each, 300 ticks
    struct Case {
        int notes;
        std::uint64_t returns_at;
    };
    for (Case c : {Case{38, 0}, Case{39, 1}, Case{40, 301}}) {
        std::uint64_t at = 99999;
        run([&] {
            con::play_music("mb ml " + std::string(static_cast<std::size_t>(c.notes), 'c'));
            at = now_ticks();
            con::sound_host::silence();
        });
        EXPECT_EQ(at, c.returns_at) << c.notes << " notes";
    }
}

TEST(PlayMusic, ANoteWhoseSilenceWaitsIsNotQueuedTwice) {
    // 37 entries, then a note: its tone fits as the 38th, its silence waits.
    std::string text = "mb ml " + std::string(37, 'c') + " mn d";
    auto r = run([&] {
        con::play_music(text);
        drain();
    });
    ASSERT_GE(r.tones.size(), 39u);
    Spans s = spans(r);
    EXPECT_EQ(s[37], (std::pair<unsigned, std::uint64_t>{1175, 262}));
    EXPECT_EQ(s[38], (std::pair<unsigned, std::uint64_t>{0, 37}));
    EXPECT_EQ(s.size(), 39u);
}

TEST(PlayTone, QueuesClockTicksAsTwentyTwoUnits) {
    struct Case {
        int hz;
        float ticks;
        Spans spans;
    };
    const Case cases[] = {
        {440, 1, {{440, 33}}},
        {0, 5, {{0, 165}}},
        {37, 2, {{37, 66}}},
        {32767, 1, {{32767, 33}}},
        {440, 3.0f / 44, {{440, 3}}},   // 1.5 units: 2
        {440, 5.0f / 44, {{440, 3}}},   // 2.5 units: 2
        {440, 65534.5f, {{440, 65535}}},   // rounds to 65534; units cut at 65535
        {440, 1.0f / 44, {}},           // half a unit: nothing
        {440, 0.001f, {}},
    };
    for (const Case& c : cases) {
        auto r = run([&] {
            con::play_tone(c.hz, c.ticks);
            drain();
        });
        ASSERT_TRUE(r.ended);
        EXPECT_EQ(spans(r), c.spans) << c.hz << " Hz, " << c.ticks << " ticks";
        if (!r.tones.empty()) {
            EXPECT_EQ(r.tones.front().divisor, c.hz ? 1193180u / c.hz : 0u);
        }
    }
}

TEST(PlayTone, ForegroundWaitsFirstSoTonesFollowWithoutAGap) {
    std::vector<std::uint64_t> returns;
    auto r = run([&] {
        for (int hz : {440, 880, 220}) {   // 330 ticks each, the first from tick 1
            con::play_tone(hz, 10);
            returns.push_back(now_ticks());
        }
        drain();
    });
    EXPECT_EQ(returns, (std::vector<std::uint64_t>{0, 0, 330}));
    EXPECT_EQ(spans(r), (Spans{{440, 330}, {880, 330}, {220, 330}}));
}

TEST(PlayTone, ZeroLengthCutsEverythingAtOnce) {
    bool busy_after = true;
    auto r = run([&] {
        con::play_music("mb c d e");
        con::delay_ms(100);                // in the first tone
        con::play_tone(20, 0);             // no range check: nothing else happens
        busy_after = con::sound_host::busy();
        con::delay_ms(2000);
    });
    ASSERT_TRUE(r.ended);
    EXPECT_FALSE(busy_after);
    ASSERT_EQ(r.tones.size(), 2u);
    EXPECT_EQ(r.tones[0].hz, 1047u);
    EXPECT_EQ(r.tones[1].hz, 0u);
    EXPECT_EQ(r.tones[1].at, con::ms_to_units(100));
}

TEST(ToneOn, DrivesTheGeneratorDirectly) {
    auto r = run([] {
        con::tone_on(440);
        con::delay_ms(10);
        con::tone_on(18);     // ignored
        con::tone_on(0);      // ignored
        con::tone_on(1903);   // retunes: 1193181 / 1903 is 627 exactly
        con::delay_ms(10);
        con::tone_off();
    });
    ASSERT_EQ(r.tones.size(), 3u);
    EXPECT_EQ(r.tones[0].hz, 440u);
    EXPECT_EQ(r.tones[0].divisor, 2711u);
    EXPECT_EQ(r.tones[1].hz, 1903u);
    EXPECT_EQ(r.tones[1].divisor, 627u);   // the queue's clock would give 626
    EXPECT_EQ(r.tones[1].at, r.tones[0].at + con::ms_to_units(10));
    EXPECT_EQ(r.tones[2].hz, 0u);
}

TEST(ProgramStart, ResetsTheMusicState) {
    run([] { con::play_music("mb ms o1 t200 l8"); });
    auto r = run([] {
        con::play_music("c");
        drain();
    });
    EXPECT_EQ(spans(r), (Spans{{1047, 262}, {0, 37}}));
}

TEST(ProgramEnd, DiscardsTheQueueAndSilencesAtOnce) {
    auto r = run([] {
        con::play_music("mb c d e f g");
        con::delay_ms(100);
    });
    ASSERT_TRUE(r.ended);
    ASSERT_EQ(r.tones.size(), 2u);
    EXPECT_EQ(r.tones[0].hz, 1047u);
    EXPECT_EQ(r.tones[1].hz, 0u);
    EXPECT_FALSE(con::sound_host::busy());
}

// Bad strings and tones end the program through the unhandled-error path,
// with nothing that was queued sounding afterwards.
TEST(SoundErrors, EndTheProgramSilentlyAfterAKey) {
    const std::function<void()> bad[] = {
        [] { con::play_music("mb c d e f g x"); },
        [] { con::play_music("mb c d e f g o7"); },
        [] { con::play_music("mb" + std::string(60, 'c') + "c-"); },   // after the queue filled
        [] { con::play_tone(440, -1); },
        [] { con::play_tone(440, 65535.5f); },   // rounds to 65536
        [] { con::play_tone(20, 5); },
        [] { con::play_tone(36, 5); },
        [] { con::play_tone(32768, 5); },
        [] { con::play_tone(-440, 5); },
    };
    int n = 0;
    for (const auto& program : bad) {
        auto r = run(program, "+3000 \"k\"");
        SCOPED_TRACE(n++);
        ASSERT_TRUE(r.ended);
        EXPECT_EQ(r.exit_code, 5);
        std::string screen = r.last().screen_text();
        EXPECT_NE(screen.find("Illegal function call"), std::string::npos);
        EXPECT_NE(screen.find("Hit any key to return to system"), std::string::npos);
        // the program waited 3 s for the key, the speaker silent all the while
        if (!r.tones.empty()) {
            EXPECT_EQ(r.tones.back().hz, 0u);
            EXPECT_LE(r.tones.back().at + con::ms_to_units(3000), r.end_time);
        }
    }
}

}  // namespace
