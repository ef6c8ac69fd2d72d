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
#include "console/web/program_clock.h"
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
        {"Backspace", 0, ch(kBackspace)}, {"i", kCtrl, ch(kTab)},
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
        {"é", 0, ch(130)},           {"£", kShift, ch(156)},      {"ü", 0, ch(129)}, {"č", 0, KeyCode::unicode('c', U'č')},
        {"ő", 0, KeyCode::unicode(148, U'ő')},
        {"@", kCtrl | kAlt, ch('@')},
        // Any other character whole, with the byte the screen shows for it.
        {"€", 0, KeyCode::unicode(254, U'€')}, {"ж", 0, KeyCode::unicode(254, U'ж')},
        {"Ж", kShift, KeyCode::unicode(254, U'Ж')}, {"中", 0, KeyCode::unicode(254, U'中')},
        {"\U0001F600", 0, KeyCode::unicode(254, U'\U0001F600')}, {"ł", kCtrl | kAlt, KeyCode::unicode('l', U'ł')},
    };
    for (const Case& c : cases) EXPECT_EQ(browser_key(c.key, c.mods), c.want) << c.key << " mods " << c.mods;
}

TEST(BrowserKeys, WhatThePageLeavesToTheBrowser) {
    const std::pair<const char*, unsigned> none[] = {
        {"F11", 0},      {"F12", 0},      {"F13", 0},     {"F0", 0},        {"F01", 0},
        {"x", kAlt},     {"x", kMeta},    {"F1", kAlt},   {"v", kCtrl | kShift}, {"Home", kCtrl | kShift},
        {"Shift", kShift}, {"Control", kCtrl}, {"Dead", 0}, {"Unidentified", 0}, {"ж", kCtrl},
        {"Tab", 0},      {"Tab", kShift}, {"ab", 0},       {"1", kCtrl},    {"\x7f", 0},    {"", 0},
    };
    for (const auto& [key, mods] : none) EXPECT_TRUE(browser_key(key, mods).empty()) << key << " mods " << mods;
}

TEST(BrowserKeys, PastedTextLineEndsTabsAndLimit) {
    auto keys = pasted_keys("ab\r\nc\td\n\xe2\x82\xac" "e\x1b\r", 100);
    const std::vector<KeyCode> want = {ch('a'), ch('b'), ch(kEnter), ch('c'), ch(kTab), ch('d'),
                                       ch(kEnter), KeyCode::unicode(254, U'€'), ch('e'), ch(kEnter)};
    EXPECT_EQ(keys, want);   // the escape has no place in a paste
    EXPECT_EQ(pasted_keys(std::string(1000, 'x'), KeyBuffer::kPasteKeys).size(), KeyBuffer::kPasteKeys);
}

TEST(ProgramClock, WaitsEndAtTheirDeadlineHoweverLateTheTimer) {
    ProgramClock c;
    const Time ms = kUnitsPerMs;
    EXPECT_EQ(c.now(100 * ms), 100 * ms);
    // A 20 ms wait whose timer fires 4 ms late: program time is at the
    // deadline, and the next waits count from it.
    EXPECT_FALSE(ProgramClock::due(120 * ms, 100 * ms));
    EXPECT_EQ(ProgramClock::sleep_for(120 * ms, 100 * ms), 20 * ms);
    c.reached(120 * ms, 124 * ms);
    EXPECT_EQ(c.now(124 * ms), 120 * ms);
    // Work between waits: its first kFreeWork takes no time, the rest its own.
    EXPECT_EQ(c.now(124 * ms + ProgramClock::kFreeWork), 120 * ms);
    EXPECT_EQ(c.now(125 * ms + ProgramClock::kFreeWork), 121 * ms);
    c.reached(125 * ms, 127 * ms);   // the next wait
    // Waits of 2 ms come due at once while program time leads by less than
    // kLead: ten of them take 20 ms of program time, with no sleep between
    // until the lead is used up.
    Time p = c.now(127 * ms);
    int slept = 0;
    Time page = 127 * ms;
    for (int i = 0; i < 10; ++i) {
        p += 2 * ms;
        if (!ProgramClock::due(p, page)) {
            page += ProgramClock::sleep_for(p, page) + ms / 2;   // the timer, a little late
            ++slept;
        }
        c.reached(p, page);
        EXPECT_EQ(c.now(page), p);
        EXPECT_LE(p, page + ProgramClock::kLead);
    }
    EXPECT_EQ(p, 145 * ms);
    EXPECT_LE(slept, 4);
}

TEST(ProgramClock, FarBehindGoesOnFromThePresentAndNeverBack) {
    ProgramClock c;
    const Time ms = kUnitsPerMs;
    const Time free = ProgramClock::kFreeWork;
    c.reached(100 * ms, 100 * ms + ProgramClock::kMaxLag + ms);   // a hidden page
    EXPECT_EQ(c.now(400 * ms + free), 400 * ms);
    c.reached(350 * ms, 400 * ms);   // a deadline already passed moves nothing back
    EXPECT_EQ(c.now(400 * ms), 400 * ms);
}

TEST(SoundClock, FramesFollowTheFreshestReadingOnlyWhileQuiet) {
    SoundClock c(0.04);
    const unsigned rate = 48000;
    EXPECT_FALSE(c.on_audio());
    c.observe(ms_to_units(1000), 5.0, true);   // audio is 4 s ahead of the page
    EXPECT_TRUE(c.on_audio());
    EXPECT_EQ(c.frame_at(ms_to_units(1000), rate), std::llround(5.04 * rate));
    // A stale reading (the audio clock moves a block at a time) moves
    // nothing; a fresher one does, but not while a tone sounds.
    c.observe(ms_to_units(1008), 5.0, true);
    EXPECT_EQ(c.frame_at(ms_to_units(1000), rate), std::llround(5.04 * rate));
    c.observe(ms_to_units(1010), 5.011, false);
    EXPECT_EQ(c.frame_at(ms_to_units(1000), rate), std::llround(5.04 * rate));
    c.observe(ms_to_units(1020), 5.02, true);
    EXPECT_NEAR(c.frame_at(ms_to_units(1000), rate), 5.041 * rate, 1);
    // Tick k of program time, to the frame.
    const std::int64_t k = 1'000'000;   // about half an hour of ticks
    EXPECT_NEAR(c.frame_at(SoundClock::tick_time(k), rate),
                (4.001 + static_cast<double>(k) * 2048.0 / 1193180.0 + 0.04) * rate, 1);
    EXPECT_EQ(SoundClock::ticks_due(kUnitsPerSoundTick * 10 - 1), 9u);
    EXPECT_EQ(SoundClock::ticks_due(kUnitsPerSoundTick * 10), 10u);
}

TEST(SoundClock, AStallOrANewContextPlacesTheFramesAgain) {
    SoundClock c(0.04);
    const unsigned rate = 48000;
    c.observe(0, 2.0, false);
    // The audio clock stood still for 100 ms while a tone sounded: far
    // more than drift, so the frames follow it at once.
    c.observe(ms_to_units(500), 2.4, false);
    EXPECT_EQ(c.frame_at(ms_to_units(500), rate), std::llround((2.4 + 0.04) * rate));
    c.observe(ms_to_units(600), -1, true);   // suspended
    EXPECT_FALSE(c.on_audio());
    c.observe(ms_to_units(700), 0.5, false);   // a new context starts afresh
    EXPECT_EQ(c.frame_at(ms_to_units(700), rate), std::llround((0.5 + 0.04) * rate));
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

TEST(ScreenPainter, AMovingBarMarksTheEntryItMovesTo) {
    TextScreen s;
    ScreenPainter p;
    s.set_colours(7, 1);
    for (int row = 3; row <= 6; ++row) {
        s.move_cursor(row, 10);
        s.write_text("entry " + std::to_string(row), false);
    }
    const auto bar = [&](int row, int fg, int bg) {
        s.set_colours(fg, bg);
        s.move_cursor(row, 10);
        s.write_text("entry " + std::to_string(row), false);
    };
    bar(4, 0, 7);
    paint(p, s);
    // The bar from row 4 to row 5: the entry it reaches is marked, the one
    // it leaves (now like its neighbours) is not; text is unchanged.
    bar(4, 7, 1);
    bar(5, 0, 7);
    Painted moved = paint(p, s);
    EXPECT_TRUE(moved.rows.empty());
    ASSERT_EQ(p.marks().size(), 1u);
    EXPECT_EQ(p.marks()[0].row, 5);
    EXPECT_EQ(ScreenPainter::row_text(s, 5, p.marks()[0].from, p.marks()[0].to), "entry 5");
    // A changed text is announced as a row, not as a mark.
    bar(5, 7, 1);
    s.set_colours(0, 7);
    s.move_cursor(6, 10);
    s.write_text("ENTRY 6", false);
    paint(p, s);
    EXPECT_TRUE(p.marks().empty());
}

TEST(ScreenPainter, AHighlightIsMarkedWhereverItMovesAndWhenDrawnAgain) {
    // A row of note names in a box, and a bar elsewhere in the colours of
    // the highlight, over the same columns.
    TextScreen s;
    ScreenPainter p;
    const auto box = [&] {
        s.set_colours(7, 1);
        for (int row = 17; row <= 21; ++row) {
            s.move_cursor(row, 2);
            s.write_text(row == 19 ? " Do  Ra  Me  Fa " : std::string(16, ' '), false);
        }
    };
    box();
    s.set_colours(4, 0);
    s.move_cursor(3, 2);
    s.write_text(std::string(16, ' '), false);
    const auto marked = [&](int col) {
        box();   // wipes the last highlight
        s.set_colours(4, 0);
        s.move_cursor(19, col);
        s.write_text(ScreenPainter::row_text(s, 19, col, col + 2), false);
        Painted painted = paint(p, s);
        EXPECT_TRUE(painted.rows.empty());
        std::vector<std::string> out;
        for (const auto& m : p.marks()) out.push_back(ScreenPainter::row_text(s, m.row, m.from, m.to));
        return out;
    };
    paint(p, s);
    using Texts = std::vector<std::string>;
    EXPECT_EQ(marked(3), Texts{"Do "});
    EXPECT_EQ(marked(11), Texts{"Me "});   // not the place it left, nor what lies between
    EXPECT_EQ(marked(11), Texts{"Me "});   // the same key again
    EXPECT_EQ(marked(7), Texts{"Ra "});
    paint(p, s);
    EXPECT_TRUE(p.marks().empty());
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

TEST(ScreenPainter, CharactersBeyondTheCodePageAsTextAWideOneOverBothItsCells) {
    TextScreen s;
    ScreenPainter p;
    paint(p, s);
    s.move_cursor(2, 1);
    s.write_char("\u0416", 254, false);
    s.write_char("\u0430\u0301", 254, false);
    s.write_char("\u4e2d", 254, true);
    Painted painted = paint(p, s);
    // Ж and а́ a cell each, 中 one cell operation over two cells.
    EXPECT_EQ(painted.cells(), (std::vector<int>{kCols, kCols + 1, kCols + 2}));
    EXPECT_EQ(painted.count(PaintKind::Text), 3);
    EXPECT_EQ(painted.count(PaintKind::Glyph), 0);
    EXPECT_EQ(p.texts(), (std::vector<std::string>{"\u0416", "\u0430\u0301", "\u4e2d"}));
    const auto text_op = [&](int n) {
        int seen = 0;
        for (std::size_t i = 0; i < painted.ops.size(); i += kPaintStride)
            if (painted.ops[i] == static_cast<float>(PaintKind::Text) && seen++ == n) return i;
        return painted.ops.size();
    };
    const std::size_t wide = text_op(2);
    ASSERT_LT(wide, painted.ops.size());
    // The text's number, its cells, and the middle of columns 3 and 4.
    EXPECT_EQ(painted.ops[wide + 4], 2.0f);
    EXPECT_EQ(painted.ops[wide + 5], 2.0f);
    EXPECT_EQ(painted.ops[wide + 2], kFieldMargin + 3 * kCellWidth);
    EXPECT_EQ(painted.ops[text_op(1) + 4], 1.0f);
    EXPECT_EQ(painted.ops[text_op(1) + 5], 1.0f);
    EXPECT_EQ(painted.rows, std::vector<int>{2});
    EXPECT_EQ(ScreenPainter::row_text(s, 2, 1, 5), "\u0416\u0430\u0301\u4e2d ");

    // Another wide character in its place repaints both cells as one; the
    // cursor entering the trail repaints the pair too.
    s.move_cursor(2, 3);
    s.write_char("\u6587", 254, true);
    Painted changed = paint(p, s);
    EXPECT_EQ(changed.cells(), std::vector<int>{kCols + 2});
    EXPECT_EQ(p.texts(), std::vector<std::string>{"\u6587"});
    s.show_cursor(true);
    s.move_cursor(2, 4);
    EXPECT_EQ(paint(p, s).cells(), std::vector<int>{kCols + 2});
    // Code page 437's own cells stay glyphs.
    s.show_cursor(false);
    paint(p, s);
    s.move_cursor(2, 1);
    s.write_text("A", false);
    Painted plain = paint(p, s);
    EXPECT_EQ(plain.count(PaintKind::Glyph), 1);
    EXPECT_EQ(plain.count(PaintKind::Text), 0);
}
