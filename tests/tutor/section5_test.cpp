// Section 5: the song screen, the bars, the whole song, abandoning and
// repeating it, and the pages around it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/platform/console_state.h"
#include "tests/support/note_recorder.h"
#include "tests/support/tutor_test_support.h"
#include "tutor/furniture.h"
#include "tutor/section5.h"
#include "tutor/sections.h"

using namespace tutor;
using tutor_test::blank_span;
using tutor_test::colours;
using tutor_test::kTick;
using tutor_test::run;

namespace {

using tutor_test::Listening;
using tutor_test::Press;
using tutor_test::Span;
using tutor_test::key;

// The marker row, the chord line and the words line of the song screen.
const std::vector<Span> kSongSpans = {{10, 20, 45}, {13, 20, 35}, {14, 20, 35}};
enum { kMarkers, kChord, kWords };

Listening sing(const std::function<void()>& fn, const std::vector<Press>& presses = {},
               const std::string& keys = "") {
    return tutor_test::listen(fn, keys, kSongSpans, presses);
}

// The marker row, columns 20 to 64, with markers at the given columns.
std::string markers(std::initializer_list<std::pair<int, char>> at) {
    std::string row(45, ' ');
    for (auto [col, c] : at) row[col - 20] = c;
    return row;
}

std::string box_line(const char* text) {
    std::string line(text);
    line.resize(35, ' ');
    return line;
}

// The chord of every bar of the song, in order.
std::string song_chords() {
    const struct {
        char chord;
        int bars;
    } lines[] = {{'G', 4}, {'G', 4}, {'G', 4}, {'D', 4}, {'G', 4}, {'C', 4}, {'G', 4},
                 {'C', 4}, {'G', 4}, {'D', 4}, {'G', 4}, {'G', 2}, {'D', 2}, {'G', 3}};
    std::string chords;
    for (const auto& l : lines) chords.append(static_cast<std::size_t>(l.bars), l.chord);
    return chords;
}

// The thumb's note of each chord's bar.
unsigned thumb_hz(char chord) { return chord == 'G' ? 98 : chord == 'C' ? 131 : 147; }

constexpr int kBars = 51;
constexpr int kSongNotes = kBars * 6 + 1;
// At tempo 60 and length 15 a note is 138 ticks of tone and 19 of silence.
constexpr con::Time kNote = 157 * kTick;

}  // namespace

TEST(SongScreen, ChartsWordsBoxAndAbandonLine) {
    auto r = run(draw_song_screen);
    const con::Snapshot& s = r.last();
    EXPECT_EQ(s.border, 1);
    EXPECT_EQ(s.text(23, 20, 37), "(PRESS B AT ANY TIME TO ABANDON SONG)");
    EXPECT_EQ(colours(s, 23, 20), "15/1");
    EXPECT_EQ(s.text(2, 21, 9), " G major ");
    EXPECT_EQ(s.text(2, 36, 9), " C major ");
    EXPECT_EQ(s.text(2, 51, 9), " D major ");
    for (int col : {20, 35, 50}) {
        EXPECT_EQ(s.text(3, col, 11), "╒═╤═╤═╤═╤═╕") << col;
        EXPECT_EQ(s.text(9, col, 11), "└─┴─┴─┴─┴─┘") << col;
        EXPECT_EQ(colours(s, 4, col), "15/1") << col;
    }
    EXPECT_EQ(s.text(8, 19, 3), " 2 ");   // G's mark on string 6, left of the chart
    EXPECT_EQ(s.text(13, 20, 35), box_line("    G"));
    for (int row : {12, 14, 15}) EXPECT_TRUE(blank_span(s, row, 20, 35, 15, 4)) << row;
    EXPECT_EQ(colours(s, 13, 24), "15/4");
    EXPECT_TRUE(blank_span(s, 16, 22, 35, 0, 0));
    for (int row = 13; row <= 15; ++row) EXPECT_TRUE(blank_span(s, row, 55, 2, 0, 0)) << row;
    EXPECT_TRUE(blank_span(s, 12, 55, 2, 15, 1));   // no shadow beside the top row
    EXPECT_TRUE(blank_span(s, 16, 20, 2, 15, 1));
    EXPECT_TRUE(blank_span(s, 10, 1, 80, 15, 1));   // the marker row is empty
}

struct BarCase {
    const char* name;
    BarEnd (*bar)();
    unsigned hz[6];
    int blanks;                 // how far the first note clears row 10
    int t, x, y, z;             // marker columns
};

void PrintTo(const BarCase& c, std::ostream* os) { *os << c.name; }

class SongBar : public ::testing::TestWithParam<BarCase> {};

// The first note clears the marker row from column 20; then T, X, Y, Z, Y,
// X walk under the strings as the notes begin, in bright white on blue.
TEST_P(SongBar, MarkerWalksWithTheNotes) {
    const BarCase& c = GetParam();
    BarEnd end = BarEnd::Abandon;
    Listening sung = sing([&] {
        draw_song_screen();
        con::set_colours(15, 1);
        write_at(10, 20, std::string(45, '#'));   // what the bar must clear
        end = c.bar();
    });
    EXPECT_EQ(end, BarEnd::GoOn);
    ASSERT_EQ(sung.notes.size(), 6u);
    std::string cleared(45, '#');
    for (int i = 0; i < c.blanks; ++i) cleared[static_cast<std::size_t>(i)] = ' ';
    auto with = [&](int col, char m) {
        std::string row = cleared;
        row[static_cast<std::size_t>(col - 20)] = m;
        return row;
    };
    const std::string rows[6] = {with(c.t, 'T'), with(c.x, 'X'), with(c.y, 'Y'),
                                 with(c.z, 'Z'), with(c.y, 'Y'), with(c.x, 'X')};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(sung.notes[i].hz, c.hz[i]) << i;
        EXPECT_EQ(sung.notes[i].tone, 138 * kTick) << i;
        EXPECT_EQ(sung.notes[i].at, sung.notes[0].at + static_cast<con::Time>(i) * kNote) << i;
        // Each marker stands as its note begins.
        EXPECT_EQ(sung.notes[i].spans[kMarkers], rows[i]) << "note " << i;
    }
    EXPECT_EQ(sung.result.last().text(10, 20, 45), with(c.x, 'X'));
    EXPECT_EQ(colours(sung.result.last(), 10, c.x), "15/1");
    EXPECT_EQ(colours(sung.result.last(), 10, 20), "15/1");
}

INSTANTIATE_TEST_SUITE_P(
    Chords, SongBar,
    ::testing::Values(BarCase{"G", song_bar_g, {98, 196, 247, 392, 247, 196}, 42, 20, 26, 28, 30},
                      BarCase{"C", song_bar_c, {131, 196, 262, 330, 262, 196}, 45, 37, 41, 43, 45},
                      // The thumb on D of octave 1, under string 4.
                      BarCase{"D", song_bar_d, {147, 220, 294, 370, 294, 220}, 41, 54, 56, 58, 60}),
    [](const auto& info) { return std::string(info.param.name); });

// The bar looks at the keyboard once, when its sixth note is due (its
// play_music has returned, as the fifth note's tone ends): a key pressed
// before then is seen by this bar, one pressed as the sixth note sounds
// waits for the next look.  Any key but B or b is taken and dropped.
TEST(SongBar, OneLookAtTheKeyboardAsTheSixthNoteBegins) {
    const struct {
        int note;   // pressed as this note begins
        con::KeyCode key;
        BarEnd end;
        std::size_t left;   // keys still queued after the bar
    } cases[] = {
        {5, key('B'), BarEnd::Abandon, 0}, {2, key('b'), BarEnd::Abandon, 0},
        {5, key('x'), BarEnd::GoOn, 0},    {5, key(' '), BarEnd::GoOn, 0},
        {5, con::KeyCode::scan(con::scan::F1), BarEnd::GoOn, 0},
        {6, key('B'), BarEnd::GoOn, 1},
    };
    for (const auto& c : cases) {
        BarEnd end = BarEnd::GoOn;
        std::size_t left = 99;
        sing([&] {
            draw_song_screen();
            end = song_bar_g();
            con::delay_ms(500);
            left = con::keys().keys();
        }, {{c.note, {c.key}}});
        EXPECT_EQ(end, c.end) << c.note << " " << int(c.key.code);
        EXPECT_EQ(left, c.left) << c.note << " " << int(c.key.code);
    }
}

// 51 bars, each on its line's chord, every note 157 ticks after the one
// before it (no gap beyond the notes' own silences), each line's chord and
// words standing as its first note begins; then the final bass note.
TEST(Song, PlaysAllBarsWithoutAGap) {
    bool whole = false;
    Listening sung = sing([&] {
        draw_song_screen();
        whole = play_song();
    });
    EXPECT_TRUE(whole);
    ASSERT_EQ(sung.notes.size(), static_cast<std::size_t>(kSongNotes));
    const std::string chords = song_chords();
    ASSERT_EQ(chords.size(), static_cast<std::size_t>(kBars));
    for (int bar = 0; bar < kBars; ++bar)
        EXPECT_EQ(sung.notes[static_cast<std::size_t>(bar * 6)].hz, thumb_hz(chords[bar])) << bar;
    for (std::size_t i = 1; i < sung.notes.size(); ++i)
        ASSERT_EQ(sung.notes[i].at - sung.notes[i - 1].at, kNote) << "note " << i;

    // Line by line: the first bar of each line, its chord line and words.
    const struct {
        int first_bar;
        const char* chord;
        const char* words;
    } lines[] = {
        {0, "    G", ""},                        {4, "    G", "    Silent night"},
        {8, "    G", "    Holy night"},           {12, "    D", "    All is calm"},
        {16, "    G", "    All is bright"},       {20, "    C", "    Round young virgin"},
        {24, "    G", "    Mother and child"},    {28, "    C", "    Holy infant so"},
        {32, "    G", "    Tender and mild"},     {36, "    D", "    Sleep in heavenly"},
        {40, "    G", "    Peace.........."},     {44, "    G", "    Sleep in"},
        {46, "    D", "    Heavenly"},            {48, "    G", "    Peace..."},
    };
    for (const auto& l : lines) {
        const tutor_test::HeardNote& n = sung.notes[static_cast<std::size_t>(l.first_bar * 6)];
        EXPECT_EQ(n.spans[kChord], box_line(l.chord)) << l.first_bar;
        EXPECT_EQ(n.spans[kWords], box_line(l.words)) << l.first_bar;
    }
    EXPECT_EQ(colours(sung.result.last(), 14, 24), "15/4");

    // The final G of octave 0 at length 18: 115 ticks of tone; the marker
    // row is cleared and a T stands under string 6.
    const tutor_test::HeardNote& last = sung.notes.back();
    EXPECT_EQ(last.hz, 98u);
    EXPECT_EQ(last.tone, 115 * kTick);
    EXPECT_EQ(sung.result.last().text(10, 20, 45), markers({{20, 'T'}}));
    EXPECT_EQ(colours(sung.result.last(), 10, 20), "15/1");
    // The song lasts 48173 sound ticks, about 82.7 s.
    EXPECT_EQ(last.at + 131 * kTick - sung.notes.front().at, 48173 * kTick);
}

struct AbandonCase {
    const char* name;
    std::vector<Press> presses;
    std::string keys;        // the key script (reaches the repeat prompt)
    int notes;               // notes played in all
    bool prompt_waited;      // the repeat prompt waited for the script's key
};

void PrintTo(const AbandonCase& c, std::ostream* os) { *os << c.name; }

class AbandonSong : public ::testing::TestWithParam<AbandonCase> {};

// B ends the song at the end of its bar; the B line goes and the repeat
// prompt follows, which a space (queued or typed) ends.
TEST_P(AbandonSong, StopsAtTheEndOfTheBar) {
    const AbandonCase& c = GetParam();
    Listening sung = sing(perform_song, c.presses, c.keys);
    EXPECT_EQ(sung.notes.size(), static_cast<std::size_t>(c.notes));
    const con::Time song_end = sung.notes.back().at + kNote;
    if (c.prompt_waited) {
        EXPECT_GE(sung.returned_at, con::ms_to_units(200000));
    } else {
        EXPECT_LT(sung.returned_at, song_end);
    }
    // The B line is gone: blue blanks right of the erased prompt box.
    EXPECT_TRUE(blank_span(sung.result.last(), 23, 37, 20, 15, 1));
    for (int row = 20; row <= 23; ++row) EXPECT_TRUE(blank_span(sung.result.last(), row, 6, 31, 14, 3)) << row;
    EXPECT_EQ(sung.result.last().border, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AbandonSong,
    ::testing::Values(
        // Pressed at the second note of bar 3: the bar is played out.
        AbandonCase{"b_mid_bar", {{14, {key('b')}}}, "+200000 Space", 18, true},
        // Two keys ahead of the B: dropped one per bar, the song stops two
        // bars later.
        AbandonCase{"keys_before_b", {{14, {key('x'), key('y'), key('B')}}}, "+200000 Space", 30, true},
        // B in the last bar: no final bass note.
        AbandonCase{"b_in_last_bar", {{kSongNotes - 4, {key('B')}}}, "+200000 Space", kSongNotes - 1,
                    true},
        // B after the last bar's look: the song ends whole, the B waits for
        // the repeat prompt, which drops it and waits on.
        AbandonCase{"b_after_last_look", {{kSongNotes, {key('B')}}}, "+200000 Space", kSongNotes, true},
        // A space after the last look answers the repeat prompt at once.
        AbandonCase{"space_after_last_look", {{kSongNotes, {key(' ')}}}, "+200000 Space", kSongNotes,
                    false},
        // A space within the song is dropped by a bar's look.
        AbandonCase{"space_within_song", {{100, {key(' ')}}, {kSongNotes, {key('B')}}}, "+200000 Space",
                    kSongNotes, true}),
    [](const auto& info) { return std::string(info.param.name); });

// R plays the song again from line 1 on a fresh screen, any number of times.
TEST(Song, RepeatStartsAgainFromTheFirstLine) {
    // First performance abandoned in line 5 (bar 18), the second in bar 2,
    // the third played whole.
    Listening sung = sing(perform_song,
                     {{17 * 6 + 1, {key('B'), key('r')}},
                      {18 * 6 + 7, {key('B'), key('R')}},
                      {18 * 6 + 12 + kSongNotes, {key(' ')}}});
    ASSERT_EQ(sung.notes.size(), static_cast<std::size_t>(18 * 6 + 12 + kSongNotes));
    for (std::size_t first : {std::size_t{0}, std::size_t{18 * 6}, std::size_t{18 * 6 + 12}}) {
        const tutor_test::HeardNote& n = sung.notes[first];
        EXPECT_EQ(n.hz, 98u) << first;
        EXPECT_EQ(n.spans[kChord], box_line("    G")) << first;
        EXPECT_EQ(n.spans[kWords], box_line("")) << first;
        EXPECT_EQ(n.spans[kMarkers], markers({{20, 'T'}})) << first;
    }
    // The first performance had reached "All is bright" on G.  (Its last
    // note sounds on the new screen: the look comes before it.)
    EXPECT_EQ(sung.notes[18 * 6 - 2].spans[kWords], box_line("    All is bright"));
}

namespace {

SectionMark g_mark = SectionMark::NotVisited;
void section5() {
    g_mark = SectionMark::NotVisited;
    run_section5(g_mark, "Ann");
}

}  // namespace

// Five pages, the last with a blinking "backing", lead to the song.
TEST(Section5, IntroductionPages) {
    auto r = run(section5, "shot Space shot Space shot Space shot Space shot Space", 1000);
    ASSERT_GE(r.shots.size(), 6u);
    EXPECT_EQ(g_mark, SectionMark::Visited);
    const con::Snapshot& first = r.shots[0];
    EXPECT_EQ(first.text(4, 47, 27), "        SECTION 5          ");
    EXPECT_EQ(first.text(5, 47, 27), "      A SIMPLE SONG        ");
    EXPECT_EQ(colours(first, 4, 55), "15/1");
    EXPECT_EQ(r.shots[2].text(4, 47, 27), "        SECTION 5          ");   // added below
    EXPECT_EQ(colours(r.shots[2], 7, 47), "14/1");
    const con::Snapshot& fifth = r.shots[4];
    EXPECT_EQ(fifth.text(4, 47, 27), "The song is the Christmas  ");
    EXPECT_EQ(fifth.text(5, 47, 27), "Carol called SILENT NIGHT. ");
    EXPECT_EQ(fifth.text(10, 47, 7), "backing");
    EXPECT_TRUE(fifth.cell(10, 47).blink());
    EXPECT_EQ(fifth.cell(10, 47).fg(), 14);
    EXPECT_FALSE(fifth.cell(10, 54).blink());
    EXPECT_FALSE(fifth.cell(9, 47).blink());
    EXPECT_EQ(r.shots[5].text(23, 20, 37), "(PRESS B AT ANY TIME TO ABANDON SONG)");
}

// M at any page returns at once, drawing nothing more.
TEST(Section5, MenuFromEachPage) {
    const struct {
        const char* keys;
        bool song;   // the song was reached
    } cases[] = {
        {"\"m\"", false},
        {"Space \"m\"", false},
        {"Space Space \"m\"", false},
        {"Space Space Space \"m\"", false},
        {"Space Space Space Space \"M\"", false},
        // b abandons the song in its first bar; a space leaves the repeat
        // prompt for the closing page.
        {"Space Space Space Space Space \"b\" Space \"m\"", true},
    };
    for (const auto& c : cases) {
        auto r = run(section5, c.keys, 1000);
        EXPECT_TRUE(r.ended) << c.keys;
        EXPECT_EQ(g_mark, SectionMark::Visited) << c.keys;
        EXPECT_EQ(r.tones.empty(), !c.song) << c.keys;
        // The prompt box was erased and nothing drawn after it.
        EXPECT_TRUE(blank_span(r.last(), 21, 6, 31, 14, 3)) << c.keys;
        if (c.song) {
            EXPECT_EQ(r.last().text(5, 47, 13), " section Ann.");
            EXPECT_TRUE(blank_span(r.last(), 7, 47, 27, 14, 1));
        }
    }
}

// After the song: the closing pages greet by name, then the menu.
TEST(Section5, ClosingPages) {
    auto r = run([] {
        SectionMark mark = SectionMark::NotVisited;
        run_section5(mark, "Ann");
    }, "Space Space Space Space Space \"b\" shot Space shot Space shot Space", 1000);
    EXPECT_TRUE(r.ended);
    ASSERT_GE(r.shots.size(), 3u);
    EXPECT_EQ(r.shots[0].text(22, 6, 31), " │  Or press R to Repeat     │ ");
    const con::Snapshot& closing = r.shots[1];
    EXPECT_EQ(closing.text(4, 47, 27), " And that completes this   ");
    EXPECT_EQ(closing.text(5, 47, 13), " section Ann.");
    EXPECT_EQ(closing.text(1, 1, 5), "     ");
    EXPECT_EQ(colours(closing, 1, 1), "14/3");
    EXPECT_EQ(colours(r.shots[2], 7, 47), "14/1");
    EXPECT_NE(r.shots[2].text(7, 47, 5), "     ");
}
