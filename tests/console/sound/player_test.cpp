// The queue's fullness rule and the player's per-tick steps, as a pure
// state machine.
#include <gtest/gtest.h>

#include <vector>

#include "console/sound/queue.h"

namespace {

using con::sound::SoundEntry;
using con::sound::SoundPlayer;

TEST(SoundQueue, HoldsThirtyEightEntriesThenRefuses) {
    SoundPlayer p;
    for (int i = 0; i < 38; ++i) ASSERT_TRUE(p.push({true, 440, 1})) << i;
    EXPECT_TRUE(p.full());
    EXPECT_FALSE(p.push({true, 440, 1}));
    EXPECT_EQ(p.waiting(), 38u);
    EXPECT_EQ(p.notes_waiting(), 38u);
    // Taking one makes room for exactly one more, and the ring wraps.
    p.start();
    p.tick();
    EXPECT_TRUE(p.push({false, 0, 1}));
    EXPECT_FALSE(p.push({false, 0, 1}));
    EXPECT_EQ(p.notes_waiting(), 37u);   // a silence that ends a note is no note
}

// Frequencies the generator was given, tick by tick (-1: no change).
std::vector<int> run(SoundPlayer& p, int ticks) {
    std::vector<int> out;
    for (int i = 0; i < ticks; ++i) {
        auto c = p.tick();
        out.push_back(c.changed ? static_cast<int>(c.hz) : -1);
    }
    return out;
}

TEST(SoundPlayer, TakesTheNextEntryInTheTickTheLastOneEnds) {
    SoundPlayer p;
    p.push({true, 100, 2});
    p.push({false, 0, 1});
    p.push({true, 200, 1});
    EXPECT_EQ(run(p, 2), (std::vector<int>{-1, -1})) << "nothing before start";
    p.start();
    EXPECT_EQ(p.notes_waiting(), 2u);
    EXPECT_EQ(run(p, 6), (std::vector<int>{100, -1, 0, 200, 0, -1}));
    EXPECT_FALSE(p.running());
    EXPECT_FALSE(p.busy());
    EXPECT_EQ(p.notes_waiting(), 0u);
}

TEST(SoundPlayer, ForegroundWaitEndsWithOneNoteAndOneTickLeft) {
    SoundPlayer p;
    p.push({true, 100, 3});
    p.push({false, 0, 1});
    p.push({true, 200, 3});
    p.push({false, 0, 1});
    p.start();
    std::vector<bool> done;
    for (int i = 0; i < 8; ++i) {
        p.tick();
        done.push_back(p.foreground_done());
    }
    // Done first in the last tick of the tone before the last note (tick 3);
    // while that last note sounds with two or more ticks to go, not done.
    EXPECT_EQ(done, (std::vector<bool>{false, false, true, true, false, false, true, true}));
}

TEST(SoundPlayer, ClearStopsAndForgets) {
    SoundPlayer p;
    p.push({true, 100, 5});
    p.push({true, 200, 5});
    p.start();
    p.tick();
    p.clear();
    EXPECT_FALSE(p.busy());
    EXPECT_EQ(p.notes_waiting(), 0u);
    EXPECT_EQ(p.ticks_left(), 0u);
    EXPECT_FALSE(p.tick().changed);
}

// An owner that sleeps from one change to the next steps the player by
// advance(); its changes must fall in the same ticks as tick by tick, also
// when it looks in between (the program brings the counts up to date).
TEST(SoundPlayer, AdvanceChangesInTheSameTicksAsTickByTick) {
    const std::vector<SoundEntry> entries = {{true, 100, 7}, {false, 0, 1}, {true, 200, 1},
                                             {true, 300, 40}, {false, 0, 2}, {true, 0, 3}};
    for (unsigned look : {0u, 1u, 3u, 39u}) {   // ticks passed before each change, 0: none
        SoundPlayer by_tick, by_change;
        for (const SoundEntry& e : entries) {
            by_tick.push(e);
            by_change.push(e);
        }
        by_tick.start();
        by_change.start();
        std::vector<int> want, got;
        for (int t = 1; by_tick.running(); ++t)
            if (by_tick.tick().changed) want.push_back(t);
        for (int t = 0; by_change.running();) {
            const unsigned n = by_change.ticks_to_change();
            if (look > 0 && look < n) {
                EXPECT_FALSE(by_change.advance(look).changed);
                t += static_cast<int>(look);
                EXPECT_EQ(by_change.ticks_to_change(), n - look);
                continue;
            }
            t += static_cast<int>(n);
            EXPECT_TRUE(by_change.advance(n).changed);
            got.push_back(t);
        }
        EXPECT_EQ(got, want) << "looking every " << look << " ticks";
    }
}

}  // namespace
