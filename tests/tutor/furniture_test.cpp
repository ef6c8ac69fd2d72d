// The text panel, the prompt box and the four prompts.
#include <gtest/gtest.h>

#include "console/console.h"
#include "tests/support/tutor_test_support.h"
#include "tutor/furniture.h"

using namespace tutor;
using tutor_test::blank_span;
using tutor_test::colours;
using tutor_test::run;

TEST(TextPanel, FrameShadowAndTheColoursItLeaves) {
    auto r = run([] {
        con::set_colours(0, 3);
        con::clear_screen();
        draw_text_panel();
        // 27 characters at column 47 fill the inside up to the frame.
        write_at(3, 47, "abcdefghijklmnopqrstuvwxyz!");
    });
    const con::Snapshot& s = r.last();
    EXPECT_EQ(s.text(2, 45, 31), " ┌───────────────────────────┐ ");
    for (int row = 4; row <= 19; ++row)
        EXPECT_EQ(s.text(row, 45, 31), " │                           │ ") << row;
    EXPECT_EQ(s.text(3, 45, 31), " │abcdefghijklmnopqrstuvwxyz!│ ");
    EXPECT_EQ(s.text(20, 45, 31), " └───────────────────────────┘ ");
    EXPECT_EQ(colours(s, 2, 45), "14/1");
    EXPECT_EQ(colours(s, 20, 75), "14/1");
    EXPECT_EQ(colours(s, 3, 47), "15/1");   // left at bright white on blue
    EXPECT_EQ(colours(s, 3, 74), "14/1");
    for (int row = 3; row <= 21; ++row) EXPECT_TRUE(blank_span(s, row, 76, 2, 14, 0)) << row;
    EXPECT_TRUE(blank_span(s, 21, 47, 29, 14, 0));
    // Nothing outside the panel and its shadow is touched.
    EXPECT_TRUE(blank_span(s, 2, 76, 2, 0, 3));
    EXPECT_TRUE(blank_span(s, 21, 45, 2, 0, 3));
    EXPECT_TRUE(blank_span(s, 3, 44, 1, 0, 3));
    EXPECT_TRUE(blank_span(s, 22, 45, 33, 0, 3));
}

struct PromptCase {
    const char* name;
    StepChoice (*prompt)();
    int top_row;
    const char* second_line;   // nullptr: the one-line box
    int border;
};

void PrintTo(const PromptCase& c, std::ostream* os) { *os << c.name; }

class PromptBox : public ::testing::TestWithParam<PromptCase> {};

// The box is drawn bright white on red at column 6 and erased to cyan blanks
// before the prompt returns; only the chord prompt leaves the border cyan.
TEST_P(PromptBox, DrawnThenErased) {
    const PromptCase& p = GetParam();
    auto r = run(
        [&] {
            con::set_colours(14, 3, 5);
            con::clear_screen();
            p.prompt();
        },
        "shot Space");
    ASSERT_EQ(r.shots.size(), 2u);
    const con::Snapshot& during = r.shots[0];
    EXPECT_EQ(during.text(p.top_row, 6, 31), " ┌───────────────────────────┐ ");
    EXPECT_EQ(during.text(p.top_row + 1, 6, 31), " │ Press spacebar to continue│ ");
    if (p.second_line) {
        EXPECT_EQ(during.text(22, 6, 31), p.second_line);
    }
    EXPECT_EQ(during.text(23, 6, 31), " └───────────────────────────┘ ");
    EXPECT_EQ(colours(during, p.top_row, 6), "15/4");
    EXPECT_EQ(colours(during, 23, 36), "15/4");
    EXPECT_EQ(during.border, p.border);
    EXPECT_TRUE(blank_span(during, p.top_row - 1, 6, 31, 14, 3));

    const con::Snapshot& after = r.last();
    for (int row = p.top_row; row <= 23; ++row)
        EXPECT_TRUE(blank_span(after, row, 6, 31, 14, 3)) << row;
    EXPECT_EQ(after.border, p.border);
}

StepChoice plain_step_prompt() {
    step_prompt();
    return StepChoice::Continue;
}

INSTANTIATE_TEST_SUITE_P(
    Prompts, PromptBox,
    ::testing::Values(PromptCase{"step", plain_step_prompt, 21, nullptr, 0},
                      PromptCase{"menu", step_prompt_or_menu, 20, " │  Or M to go to the menu   │ ", 0},
                      PromptCase{"repeat", step_prompt_or_repeat, 20, " │  Or press R to Repeat     │ ", 0},
                      PromptCase{"chord", chord_sound_prompt, 20, " │ G,C or D for chord sound  │ ", 3}),
    [](const auto& info) { return std::string(info.param.name); });

struct AnswerCase {
    const char* name;
    StepChoice (*prompt)();
    const char* keys;
    StepChoice expected;
};

void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class PromptAnswer : public ::testing::TestWithParam<AnswerCase> {};

// Keys that do not answer are dropped.  The extended keys here share their
// scan code with a letter that answers (Home 71 'G', F9 67 'C', F10 68 'D',
// Right 77 'M', Ins 82 'R') and must still never answer.
TEST_P(PromptAnswer, AnswersAndDrops) {
    const AnswerCase& a = GetParam();
    StepChoice got{};
    con::KeyCode left{};
    auto r = run(
        [&] {
            got = a.prompt();
            left = con::poll_key();
        },
        a.keys);
    EXPECT_EQ(static_cast<int>(got), static_cast<int>(a.expected)) << a.keys;
    EXPECT_TRUE(left.is('!')) << "the key after the answer stays queued";
}

INSTANTIATE_TEST_SUITE_P(
    Prompts, PromptAnswer,
    ::testing::Values(
        AnswerCase{"menu_space", step_prompt_or_menu, "burst{ \"x\" Right Space \"!\" }", StepChoice::Continue},
        AnswerCase{"menu_upper", step_prompt_or_menu, "burst{ Right \"r\" \"M\" \"!\" }", StepChoice::Menu},
        AnswerCase{"menu_lower", step_prompt_or_menu, "burst{ \"m\" \"!\" }", StepChoice::Menu},
        AnswerCase{"repeat_upper", step_prompt_or_repeat, "burst{ Ins \"m\" \"R\" \"!\" }", StepChoice::Repeat},
        AnswerCase{"repeat_lower", step_prompt_or_repeat, "burst{ \"r\" \"!\" }", StepChoice::Repeat},
        AnswerCase{"repeat_space", step_prompt_or_repeat, "burst{ Ins Space \"!\" }", StepChoice::Continue},
        AnswerCase{"chord_g", chord_sound_prompt, "burst{ Home \"m\" \"g\" \"!\" }", StepChoice::ChordG},
        AnswerCase{"chord_G", chord_sound_prompt, "burst{ \"G\" \"!\" }", StepChoice::ChordG},
        AnswerCase{"chord_c", chord_sound_prompt, "burst{ F9 \"c\" \"!\" }", StepChoice::ChordC},
        AnswerCase{"chord_C", chord_sound_prompt, "burst{ \"C\" \"!\" }", StepChoice::ChordC},
        AnswerCase{"chord_d", chord_sound_prompt, "burst{ F10 \"r\" \"d\" \"!\" }", StepChoice::ChordD},
        AnswerCase{"chord_D", chord_sound_prompt, "burst{ \"D\" \"!\" }", StepChoice::ChordD},
        AnswerCase{"chord_space", chord_sound_prompt, "burst{ F10 Space \"!\" }", StepChoice::Continue}),
    [](const auto& info) { return std::string(info.param.name); });

// The menu prompt waits for a new press before it reads the queue, so a
// space left by an earlier plain prompt answers first: pressing M continues
// the lesson and the M stays queued.
TEST(StepPromptOrMenu, OldQueuedSpaceAnswersBeforeTheNewKey) {
    StepChoice got = StepChoice::Menu;
    con::KeyCode left{};
    auto r = run(
        [&] {
            step_prompt();
            got = step_prompt_or_menu();
            left = con::poll_key();
        },
        "Space shot \"M\"");
    ASSERT_EQ(r.shots.size(), 2u);
    EXPECT_EQ(r.shots[0].text(22, 6, 31), " │  Or M to go to the menu   │ ");   // M typed at the box
    EXPECT_EQ(got, StepChoice::Continue);
    EXPECT_TRUE(left.is('M'));
}

// The repeat and chord prompts read at once: a key typed during a
// demonstration answers as soon as the box is drawn.
TEST(ReadingPrompts, QueuedKeyAnswersWithoutAWait) {
    const struct {
        StepChoice (*prompt)();
        const char* key;
        StepChoice expected;
    } cases[] = {
        {step_prompt_or_repeat, "\"r\"", StepChoice::Repeat},
        {chord_sound_prompt, "\"d\"", StepChoice::ChordD},
    };
    for (const auto& c : cases) {
        StepChoice got = StepChoice::Continue;
        auto r = run(
            [&] {
                con::wait_key_or_timeout(0);   // the key arrives while something else waits
                got = c.prompt();
            },
            c.key);
        EXPECT_EQ(got, c.expected) << c.key;
        EXPECT_TRUE(r.ended) << c.key;
    }
}

// Any key continues a plain step prompt and is left for the next reader.
TEST(StepPrompt, AnyKeyContinuesAndStaysQueued) {
    con::KeyCode left{};
    auto r = run(
        [&] {
            step_prompt();
            left = con::poll_key();
        },
        "Down");
    EXPECT_TRUE(r.ended);
    EXPECT_TRUE(left.is_scan(con::scan::Down));
}

TEST(GuitarStrings, SixStringsOnRowsThreeToEighteen) {
    auto r = run([] {
        draw_guitar_strings();
        write_at(1, 1, "x");
    });
    const con::Snapshot& s = r.last();
    for (int row = 3; row <= 18; ++row) EXPECT_EQ(s.text(row, 15, 11), "▐ ▐ ▐ │ │ │") << row;
    EXPECT_EQ(s.text(2, 15, 11), std::string(11, ' '));
    EXPECT_EQ(s.text(19, 15, 11), std::string(11, ' '));
    EXPECT_EQ(colours(s, 10, 21), "0/3");
    EXPECT_EQ(colours(s, 1, 1), "15/3");   // left at bright white on cyan
}
