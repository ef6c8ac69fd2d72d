// The chord demonstrations and the tone sweeps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "console/platform/console_state.h"
#include "console/platform/platform.h"
#include "console/sound.h"
#include "console/sound/host.h"
#include "tests/support/tutor_test_support.h"
#include "tutor/charts.h"
#include "tutor/demonstrations.h"

using namespace tutor;
using tutor_test::colours;
using tutor_test::kTick;
using tutor_test::run;

namespace {

// A note as heard: when it began, its frequency, how long it sounded, and
// the marker row under the review charts at the moment it began.
struct Heard {
    con::Time at;
    unsigned hz;
    con::Time length;
    std::string markers;   // row 15, columns 4 to 44
};

struct Recording {
    std::vector<Heard> notes;
    con::Time returned_at = 0;
    con::Snapshot screen;
};

// Runs fn on a review screen, watching the tone generator: every change
// records the time and, for a new note, the marker row as drawn by then.
Recording record(void (*before)(), void (*fn)()) {
    Recording rec;
    std::vector<con::sound_host::ToneChange> changes;
    std::vector<std::string> rows;
    auto r = run([&] {
        con::set_colours(0, 3);
        con::clear_screen();
        draw_chord_grid(8, 4);
        draw_chord_grid(8, 17);
        draw_chord_grid(8, 30);
        if (before) {
            before();
            con::play_tone(0, 0);   // drop what is still sounding
            con::delay_ms(10);
        }
        con::sound_host::set_tone_listener([&](unsigned hz, unsigned divisor) {
            changes.push_back({con::platform().now(), hz, divisor});
            std::string row;
            for (int col = 4; col <= 44; ++col) row += static_cast<char>(con::screen().at(15, col).ch);
            rows.push_back(row);
        });
        const con::Time start = con::platform().now();
        fn();
        rec.returned_at = con::platform().now() - start;
        con::delay_ms(5000);
        for (auto& c : changes) c.at -= start;
    }, "", 60000);
    for (std::size_t i = 0; i < changes.size(); ++i) {
        if (changes[i].hz == 0) continue;
        const con::Time end = i + 1 < changes.size() ? changes[i + 1].at : r.end_time;
        rec.notes.push_back({changes[i].at, changes[i].hz, end - changes[i].at, rows[i]});
    }
    rec.screen = r.last();
    return rec;
}

// The marker row with markers at the given columns (the rest blank).
std::string markers(std::initializer_list<std::pair<int, char>> at) {
    std::string row(41, ' ');
    for (auto [col, ch] : at) row[col - 4] = ch;
    return row;
}

}  // namespace

// Six notes, a star under each string as its note begins; at tempo 60 and
// length 8 a note is 262 ticks of tone and 37 of silence.
TEST(Strum, GStarsKeepStepWithTheNotes) {
    Recording rec = record(nullptr, strum_g);
    const unsigned hz[] = {98, 123, 147, 196, 247, 392};
    const int cols[] = {4, 6, 8, 10, 12, 14};
    ASSERT_EQ(rec.notes.size(), 6u);
    std::string expect(41, ' ');
    for (int i = 0; i < 6; ++i) {
        expect[cols[i] - 4] = '*';
        EXPECT_EQ(rec.notes[i].hz, hz[i]) << i;
        EXPECT_EQ(rec.notes[i].at - rec.notes[0].at, static_cast<con::Time>(i) * 299 * kTick) << i;
        EXPECT_EQ(rec.notes[i].markers, expect) << "note " << i;
    }
    EXPECT_EQ(rec.notes[0].length, 262 * kTick);
    // Returns while the fifth note ends, leaving the last one to sound.
    EXPECT_GT(rec.returned_at, rec.notes[4].at);
    EXPECT_LT(rec.returned_at, rec.notes[5].at);
    EXPECT_EQ(rec.screen.text(15, 4, 41), expect);
    EXPECT_EQ(rec.screen.text(7, 5, 9), " G major ");
    EXPECT_EQ(colours(rec.screen, 15, 4), "0/3");
}

// The markers walk T, X, Y, Z, Y, X; only the X is left at the end.  At
// length 15 a note is 138 ticks of tone and 19 of silence.
TEST(Pick, CMarkerWalksWithTheNotes) {
    Recording rec = record(nullptr, pick_c);
    const unsigned hz[] = {131, 196, 262, 330, 262, 196};
    const std::string rows[] = {
        markers({{19, 'T'}}), markers({{23, 'X'}}), markers({{25, 'Y'}}),
        markers({{27, 'Z'}}), markers({{25, 'Y'}}), markers({{23, 'X'}}),
    };
    ASSERT_EQ(rec.notes.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(rec.notes[i].hz, hz[i]) << i;
        EXPECT_EQ(rec.notes[i].length, 138 * kTick) << i;
        EXPECT_EQ(rec.notes[i].markers, rows[i]) << "note " << i;
    }
    EXPECT_EQ(rec.notes[1].at - rec.notes[0].at, 157 * kTick);
    EXPECT_EQ(rec.screen.text(15, 4, 41), markers({{23, 'X'}}));
    EXPECT_EQ(rec.screen.text(7, 18, 9), " C major ");
}

// The D pattern's thumb plays A of octave 0 while its T stands under string 4.
TEST(Pick, DThumbNoteAndMarkers) {
    Recording rec = record(nullptr, pick_d);
    const unsigned hz[] = {110, 220, 294, 370, 294, 220};
    ASSERT_EQ(rec.notes.size(), 6u);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(rec.notes[i].hz, hz[i]) << i;
    EXPECT_EQ(rec.notes[0].markers, markers({{34, 'T'}}));
    EXPECT_EQ(rec.screen.text(15, 4, 41), markers({{36, 'X'}}));
}

struct StrumDCase {
    const char* name;
    void (*before)();
    con::Time tone_ticks;
};

void PrintTo(const StrumDCase& c, std::ostream* os) { *os << c.name; }

class StrumD : public ::testing::TestWithParam<StrumDCase> {};

// The D strum names no tempo or length: it sounds as the strings before it
// left the music state.
TEST_P(StrumD, PlaysInTheStateLeftBefore) {
    const StrumDCase& c = GetParam();
    Recording rec = record(c.before, strum_d);
    const unsigned hz[] = {110, 147, 220, 294, 370};
    ASSERT_EQ(rec.notes.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(rec.notes[i].hz, hz[i]) << i;
        EXPECT_EQ(rec.notes[i].length, c.tone_ticks * kTick) << i;
    }
    // The C chart's stars were wiped; string 6 of D has none.
    EXPECT_EQ(rec.screen.text(15, 4, 41),
              markers({{32, '*'}, {34, '*'}, {36, '*'}, {38, '*'}, {40, '*'}}));
}

INSTANTIATE_TEST_SUITE_P(States, StrumD,
                         ::testing::Values(StrumDCase{"after_strum_c", strum_c, 262},
                                           StrumDCase{"after_pick_g", pick_g, 138}),
                         [](const auto& info) { return std::string(info.param.name); });

struct SweepCase {
    const char* name;
    void (*sweep)(int, int, int);
    int start, end, numerator;
    std::size_t tones;
    unsigned first_hz, last_hz;
    con::Time first_ticks, last_ticks;   // 0: not checked
};

void PrintTo(const SweepCase& c, std::ostream* os) { *os << c.name; }

class Sweep : public ::testing::TestWithParam<SweepCase> {};

// Tones of 1/44 of a clock tick or less queue nothing, so the fast rising
// sweep of the introduction stops sounding above 4375 Hz.
TEST_P(Sweep, TonesSounded) {
    const SweepCase& c = GetParam();
    auto r = run([&] {
        c.sweep(c.start, c.end, c.numerator);
        con::delay_ms(5000);
    }, "", 60000);
    std::vector<std::pair<unsigned, con::Time>> tones;   // hz, length
    for (std::size_t i = 0; i < r.tones.size(); ++i)
        if (r.tones[i].hz != 0) {
            const con::Time end = i + 1 < r.tones.size() ? r.tones[i + 1].at : r.end_time;
            tones.push_back({r.tones[i].hz, end - r.tones[i].at});
        }
    ASSERT_EQ(tones.size(), c.tones);
    if (c.tones == 0) return;
    EXPECT_EQ(tones.front().first, c.first_hz);
    EXPECT_EQ(tones.back().first, c.last_hz);
    if (c.first_ticks) {
        EXPECT_EQ(tones.front().second, c.first_ticks * kTick);
    }
    if (c.last_ticks) {
        EXPECT_EQ(tones.back().second, c.last_ticks * kTick);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sweeps, Sweep,
    ::testing::Values(
        SweepCase{"correct_slow", sweep_up, 250, 2000, 200, 71, 250, 2000, 0, 0},
        // 50/2000 of a tick is 0.55 units: one unit, one sound tick.
        SweepCase{"correct_fast", sweep_up, 250, 2000, 50, 71, 250, 2000, 0, 1},
        // 2.5 ticks = 55 units = 82 sound ticks; 10 ticks = 220 units = 330.
        SweepCase{"wrong_slow", sweep_down, 400, 75, 1000, 7, 400, 100, 82, 330},
        SweepCase{"wrong_fast", sweep_down, 400, 75, 100, 7, 400, 100, 0, 0},
        SweepCase{"introduction", sweep_up, 100, 8000, 100, 172, 100, 4375, 0, 1},
        SweepCase{"up_start_above_end", sweep_up, 300, 200, 100, 0, 0, 0, 0, 0},
        SweepCase{"down_start_below_end", sweep_down, 100, 200, 100, 0, 0, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });
