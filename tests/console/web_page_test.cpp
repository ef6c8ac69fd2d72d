// The web platform's pure parts: the browser's keys as the PC's, the sound
// clock that runs the player on the audio clock, and the canvas painter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/keys/key_buffer.h"
#include "console/screen/box_lines.h"
#include "console/web/key_map.h"
#include "console/web/screen_painter.h"
#include "console/web/sound_clock.h"

using namespace con;
using namespace con::web;

namespace {

KeyCode ch(int c) { return KeyCode::character(static_cast<std::uint8_t>(c)); }

}  // namespace

TEST(BrowserKeys, EveryKeyOfTheTerminalDecoder) {
    struct Case {
        const char* key;
        unsigned mods;
        KeyCode want;
    };
    const Case cases[] = {
        {"a", 0, ch('a')},           {"A", kShift, ch('A')},      {" ", 0, ch(' ')},
        {"~", kShift, ch('~')},      {"Enter", 0, ch(kEnter)},    {"Escape", 0, ch(kEsc)},
        {"Backspace", 0, ch(kBackspace)}, {"Tab", 0, ch(kTab)},
        {"F1", 0, KeyCode::scan(scan::F1)}, {"F5", 0, KeyCode::scan(scan::F5)},
        {"F10", 0, KeyCode::scan(scan::F10)}, {"ArrowUp", 0, KeyCode::scan(scan::Up)},
        {"ArrowDown", 0, KeyCode::scan(scan::Down)}, {"ArrowLeft", 0, KeyCode::scan(scan::Left)},
        {"ArrowRight", 0, KeyCode::scan(scan::Right)}, {"Home", 0, KeyCode::scan(scan::Home)},
        {"End", 0, KeyCode::scan(scan::End)}, {"PageUp", 0, KeyCode::scan(scan::PgUp)},
        {"PageDown", 0, KeyCode::scan(scan::PgDn)}, {"Insert", 0, KeyCode::scan(scan::Ins)},
        {"Delete", 0, KeyCode::scan(scan::Del)},
        // The Ctrl letters, either case; Ctrl-J is Enter as on the terminal.
        {"a", kCtrl, ch(1)},         {"Q", kCtrl, ch(17)},        {"z", kCtrl, ch(26)},
        {"j", kCtrl, ch(kEnter)},    {"[", kCtrl, ch(kEsc)},
        // Characters beyond ASCII as their CP437 byte; AltGr's as well.
        {"é", 0, ch(130)},           {"£", kShift, ch(156)},      {"ü", 0, ch(129)}, {"č", 0, ch('c')}, {"ő", 0, ch(148)},
        {"@", kCtrl | kAlt, ch('@')},
    };
    for (const Case& c : cases) EXPECT_EQ(browser_key(c.key, c.mods), c.want) << c.key << " mods " << c.mods;
}

TEST(BrowserKeys, WhatThePageLeavesToTheBrowser) {
    const std::pair<const char*, unsigned> none[] = {
        {"F11", 0},      {"F12", 0},      {"F13", 0},     {"F0", 0},        {"F01", 0},
        {"x", kAlt},     {"x", kMeta},    {"F1", kAlt},   {"v", kCtrl | kShift}, {"Home", kCtrl | kShift},
        {"Shift", kShift}, {"Control", kCtrl}, {"Dead", 0}, {"Unidentified", 0}, {"€", 0},
        {"Tab", kShift}, {"ab", 0},       {"1", kCtrl},    {"\x7f", 0},    {"", 0},
    };
    for (const auto& [key, mods] : none) EXPECT_TRUE(browser_key(key, mods).empty()) << key << " mods " << mods;
}

TEST(BrowserKeys, PastedTextLineEndsTabsAndLimit) {
    auto keys = pasted_keys("ab\r\nc\td\n\xe2\x82\xac" "e\r", 100);
    const std::vector<KeyCode> want = {ch('a'), ch('b'), ch(kEnter), ch('c'), ch(kTab),
                                       ch('d'), ch(kEnter), ch('e'), ch(kEnter)};
    EXPECT_EQ(keys, want);   // the euro sign has no PC key
    EXPECT_EQ(pasted_keys(std::string(1000, 'x'), KeyBuffer::kPasteKeys).size(), KeyBuffer::kPasteKeys);
}

TEST(SoundClock, RunsOnThePageClockUntilAudioStarts) {
    SoundClock c;
    EXPECT_EQ(c.now(ms_to_units(100), -1), ms_to_units(100));
    EXPECT_FALSE(c.on_audio());
    // Audio starts at 5 s of its own clock: sound time goes on from 150 ms.
    EXPECT_EQ(c.now(ms_to_units(150), 5.0), ms_to_units(150));
    EXPECT_TRUE(c.on_audio());
    // From now on the audio clock alone moves it, whatever the page's says.
    EXPECT_EQ(c.now(ms_to_units(900), 5.25), ms_to_units(400));
    EXPECT_EQ(c.now(ms_to_units(900), 5.25), ms_to_units(400));
}

TEST(SoundClock, NeverGoesBackAndFallsBackToThePageClock) {
    SoundClock c;
    c.now(0, 10.0);
    EXPECT_EQ(c.now(ms_to_units(300), 10.5), ms_to_units(500));
    // An audio clock that goes back (a new context) moves nothing back.
    EXPECT_EQ(c.now(ms_to_units(310), 10.2), ms_to_units(500));
    // Audio stops: the page's clock carries on from where sound time was.
    EXPECT_EQ(c.now(ms_to_units(320), -1), ms_to_units(500));
    EXPECT_EQ(c.now(ms_to_units(420), -1), ms_to_units(600));
}

TEST(SoundClock, TicksAndTheFramesTheyAreHeardAt) {
    SoundClock c(0.04);
    c.now(0, 2.0);
    EXPECT_EQ(SoundClock::ticks_due(kUnitsPerSoundTick * 10 - 1), 9u);
    EXPECT_EQ(SoundClock::ticks_due(kUnitsPerSoundTick * 10), 10u);
    // Tick k is heard at 2 s + k ticks + the lookahead, to the frame.
    const unsigned rate = 48000;
    EXPECT_EQ(c.frame_at(0, rate), std::llround((2.0 + 0.04) * rate));
    const std::int64_t k = 1'000'000;   // about half an hour of ticks
    const double at = 2.04 + static_cast<double>(k) * 2048.0 / 1193180.0;
    EXPECT_EQ(c.frame_at(SoundClock::tick_time(k), rate), std::llround(at * rate));
}

namespace {

struct Painted {
    std::vector<float> ops;
    std::vector<int> rows;
    int count(PaintKind kind) const {
        int n = 0;
        for (std::size_t i = 0; i < ops.size(); i += kPaintStride) n += ops[i] == static_cast<float>(kind);
        return n;
    }
    // The cells painted, as indexes 0-1999.
    std::vector<int> cells() const {
        std::vector<int> out;
        for (std::size_t i = 0; i < ops.size(); i += kPaintStride)
            if (ops[i] == static_cast<float>(PaintKind::Cell))
                out.push_back(static_cast<int>((ops[i + 3] - kFieldMargin) / kCellHeight) * kCols +
                              static_cast<int>((ops[i + 2] - kFieldMargin) / kCellWidth));
        return out;
    }
};

Painted paint(ScreenPainter& p, const TextScreen& s, bool blink_shown = true) {
    Painted out;
    p.paint(s, blink_shown, out.ops, out.rows);
    return out;
}

}  // namespace

TEST(ScreenPainter, FirstPaintIsWholeThenOnlyWhatChanged) {
    TextScreen s;
    ScreenPainter p;
    Painted first = paint(p, s);
    EXPECT_EQ(first.count(PaintKind::Cell), kRows * kCols);
    EXPECT_EQ(first.rows.size(), static_cast<std::size_t>(kRows));
    EXPECT_TRUE(paint(p, s).ops.empty());   // nothing changed, nothing painted

    s.move_cursor(3, 5);
    s.write_text("Hi", false);
    Painted next = paint(p, s);
    EXPECT_EQ(next.cells(), (std::vector<int>{2 * kCols + 4, 2 * kCols + 5}));
    EXPECT_EQ(next.count(PaintKind::Glyph), 2);
    EXPECT_EQ(next.rows, std::vector<int>{3});
    EXPECT_EQ(ScreenPainter::row_text(s, 3), "    Hi" + std::string(74, ' '));
    // A change of colour alone repaints the cell but leaves the mirror be.
    s.set_colours(14, 1);
    s.move_cursor(3, 5);
    s.write_text("H", false);
    Painted recoloured = paint(p, s);
    EXPECT_EQ(recoloured.cells(), std::vector<int>{2 * kCols + 4});
    EXPECT_TRUE(recoloured.rows.empty());
    EXPECT_EQ(recoloured.ops[recoloured.ops.size() - kPaintStride + 1], static_cast<float>(kPcColours[14]));
}

TEST(ScreenPainter, FramesAsJoinedStrokesBlocksAsFills) {
    TextScreen s;
    ScreenPainter p;
    paint(p, s);
    s.move_cursor(1, 1);
    s.write_text(cp437("╔═╗▄"), false);
    Painted painted = paint(p, s);
    // ╔ ═ ╗ are four strokes each (two double arms), the half block one
    // fill over the background.
    EXPECT_EQ(painted.count(PaintKind::Line), 12);
    EXPECT_EQ(painted.count(PaintKind::Fill), 4 + 1);
    EXPECT_EQ(painted.count(PaintKind::Glyph), 0);
    // The double line's strokes reach both edges of the ═ cell, so that it
    // joins its neighbours.
    std::vector<BoxSegment> seg;
    box_segments(205, 0, 0, seg);
    ASSERT_EQ(seg.size(), 4u);
    double left = kCellWidth, right = 0;
    for (const BoxSegment& x : seg) {
        left = std::min({left, x.x1, x.x2});
        right = std::max({right, x.x1, x.x2});
    }
    EXPECT_EQ(left, 0);
    EXPECT_EQ(right, kCellWidth);
}

TEST(ScreenPainter, BlinkingCellsFlipAndTheCursorIsRepaintedWhereItMoves) {
    TextScreen s;
    ScreenPainter p;
    s.set_colours(16 + 15, 0);
    s.move_cursor(10, 10);
    s.write_text("B", false);
    paint(p, s, true);
    EXPECT_EQ(p.blinking(), 1);
    Painted hidden = paint(p, s, false);
    EXPECT_EQ(hidden.cells(), std::vector<int>{9 * kCols + 9});
    EXPECT_EQ(hidden.count(PaintKind::Glyph), 0);   // the blank half of the blink
    EXPECT_EQ(paint(p, s, true).count(PaintKind::Glyph), 1);

    s.show_cursor(true);
    s.move_cursor(2, 2);
    Painted shown = paint(p, s);
    EXPECT_EQ(shown.cells(), std::vector<int>{1 * kCols + 1});
    s.move_cursor(2, 3);
    EXPECT_EQ(paint(p, s).cells(), (std::vector<int>{1 * kCols + 1, 1 * kCols + 2}));
    EXPECT_TRUE(paint(p, s).ops.empty());
}
