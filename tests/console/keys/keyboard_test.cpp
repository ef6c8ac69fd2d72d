// The keyboard routines on the virtual platform: the type-ahead buffer, the
// waits, and the reply line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "console/keys/key_buffer.h"
#include "console/platform/console_state.h"
#include "console/platform/platform.h"
#include "console/screen/unicode_text.h"
#include "console/virtual/virtual_platform.h"

using namespace con;

namespace {

VirtualResult run(const std::string& keys, const std::function<void()>& body, long settle_ms = 1000) {
    VirtualOptions o;
    o.keys = keys;
    o.settle = ms_to_units(settle_ms);
    return run_virtual(body, o);
}

long now_ms() { return static_cast<long>(platform().now() / kUnitsPerMs); }

}  // namespace

TEST(KeyBuffer, OldestFirstWithExtendedKeysAsTwoBytes) {
    KeyBuffer b;
    b.push(KeyCode::character('a'));
    b.push(KeyCode::scan(scan::F1));
    b.push(KeyCode::character('b'));
    EXPECT_EQ(b.keys(), 3u);
    EXPECT_EQ(b.take_key(), KeyCode::character('a'));
    EXPECT_EQ(b.take_byte(), 0);
    EXPECT_EQ(b.take_byte(), scan::F1);
    EXPECT_EQ(b.take_key(), KeyCode::character('b'));
    EXPECT_TRUE(b.take_key().empty());
}

// 15 keys, an extended one counting as one; a pasted key may go on filling
// it up to kPasteKeys; a dropped key is still a press.
TEST(KeyBuffer, HoldsFifteenKeysAndMoreOnlyWhenPasted) {
    KeyBuffer b;
    for (int i = 0; i < 14; ++i) EXPECT_TRUE(b.push(KeyCode::scan(scan::F1))) << i;
    EXPECT_TRUE(b.push(KeyCode::character('a')));
    EXPECT_FALSE(b.push(KeyCode::character('b')));
    EXPECT_FALSE(b.push(KeyCode::scan(scan::Up)));
    EXPECT_EQ(b.keys(), 15u);
    EXPECT_EQ(b.presses(), 17u);
    for (std::size_t i = 15; i < KeyBuffer::kPasteKeys; ++i) EXPECT_TRUE(b.push(KeyCode::character('p'), true)) << i;
    EXPECT_FALSE(b.push(KeyCode::character('p'), true));
    EXPECT_FALSE(b.push(KeyCode::character('t')));
    EXPECT_EQ(b.take_key(), KeyCode::scan(scan::F1));   // oldest first
    // Room again once the program has read: a typed key that fits is kept.
    while (b.keys() > 14) b.take_key();
    EXPECT_TRUE(b.push(KeyCode::character('t')));
    EXPECT_FALSE(b.push(KeyCode::character('u')));
}

TEST(Keyboard, PollReadAndKeyPressed) {
    std::vector<int> seen;
    auto r = run("burst{ \"x\" F1 Up }", [&] {
        while (!key_pressed()) {
        }
        KeyCode k = poll_key();
        seen.push_back(k.code);
        seen.push_back(key_pressed());
        seen.push_back(read_key());
        seen.push_back(read_key());
        KeyCode up = poll_key();
        seen.push_back(up.extended() ? up.code : -1);
        seen.push_back(poll_key().empty());
    });
    EXPECT_EQ(seen, (std::vector<int>{'x', 1, 0, scan::F1, scan::Up, 1}));
    EXPECT_TRUE(r.ended);
}

// Discarding reads what waits and gives the last key; it is no wait for
// the user, so no scripted key is typed there and the clock stands.
TEST(Keyboard, DiscardKeysTakesWhatWaitsAndTypesNothing) {
    std::vector<KeyCode> last;
    Time before = 0, after = 0;
    auto r = run("burst{ \"x\" F1 } burst{ \"y\" }", [&] {
        while (!key_pressed()) {
        }
        before = platform().now();
        last.push_back(discard_keys());
        last.push_back(discard_keys());   // the burst of "y" is not typed here
        after = platform().now();
        last.push_back(KeyCode::character(read_key()));
        last.push_back(discard_keys());
    });
    EXPECT_TRUE(r.ended);
    EXPECT_EQ(last, (std::vector<KeyCode>{KeyCode::scan(scan::F1), {}, KeyCode::character('y'), {}}));
    EXPECT_EQ(after, before);
}

// A burst beyond the buffer keeps its first 15 keys; a wait for a press
// still ends at a key that found the buffer full.
TEST(Keyboard, BurstBeyondTheBufferKeepsTheFirstFifteen) {
    std::string burst = "burst{ ";
    for (int i = 0; i < 100; ++i) burst += i % 2 ? "\"" + std::string(1, static_cast<char>('a' + i % 26)) + "\" " : "Down ";
    std::vector<KeyCode> got;
    bool waited = false;
    auto r = run(burst + "} burst{ \"z\" }", [&] {
        while (!key_pressed()) {
        }
        wait_key_or_timeout(0);   // the "z", dropped: the buffer is full
        waited = true;
        for (KeyCode k = poll_key(); !k.empty(); k = poll_key()) got.push_back(k);
    });
    EXPECT_TRUE(r.ended);
    EXPECT_TRUE(waited);
    ASSERT_EQ(got.size(), 15u);
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i], i % 2 ? KeyCode::character(static_cast<std::uint8_t>('a' + i % 26)) : KeyCode::scan(scan::Down)) << i;
}

TEST(Keyboard, WaitKeyOrTimeout) {
    // Ends at the time limit with nothing typed.
    long t = -1;
    run("+5000", [&] {
        wait_key_or_timeout(2);
        t = now_ms();
    });
    EXPECT_EQ(t, 2000);

    // Ends at a new press and leaves the key queued; a key already waiting
    // does not end it.
    std::vector<int> got;
    run("burst{ \"a\" } +700 \"b\"", [&] {
        while (!key_pressed()) {
        }
        wait_key_or_timeout(0);
        got.push_back(static_cast<int>(now_ms()));
        got.push_back(read_key());
        got.push_back(read_key());
    });
    ASSERT_EQ(got.size(), 3u);
    EXPECT_GE(got[0], 700);
    EXPECT_LT(got[0], 720);
    EXPECT_EQ(got[1], 'a');
    EXPECT_EQ(got[2], 'b');
}

TEST(Keyboard, DelayMovesTheClockExactly) {
    Time t = 0;
    run("", [&] {
        for (int i = 0; i < 1000; ++i) delay_ms(3);
        t = platform().now();
    }, 5000);
    EXPECT_EQ(t, ms_to_units(3000));
}

TEST(ReadLine, RepliesAndEcho) {
    struct Case { const char* keys; bool mark; const char* reply; const char* row1; int rows_used; };
    const Case cases[] = {
        {"\"  Bob  \" Enter", true, "Bob", "Name?   Bob  ", 1},
        {"\"abx\" Backspace \"c\" Enter", false, "abc", "Nameabc ", 1},
        {"F1 \"z\" Up Enter", false, "z", "Namez ", 1},
        {"\"a,b\" Enter \"ok\" Enter", true, "ok", "Name? a,b", 3},
        {"Enter", true, "", "Name? ", 1},
    };
    for (const Case& c : cases) {
        std::string reply = "unset";
        int row = 0;
        auto r = run(c.keys, [&] {
            reply = read_line("Name", c.mark);
            row = cursor_row();
        });
        EXPECT_EQ(reply, c.reply) << c.keys;
        std::string row1 = r.last().text(1, 1, static_cast<int>(std::string(c.row1).size()));
        EXPECT_EQ(row1, c.row1) << c.keys;
        EXPECT_EQ(row, c.rows_used + 1) << c.keys << ": a line break follows the reply";
        if (c.rows_used == 3) {
            EXPECT_EQ(r.last().text(2, 1, 15), "Redo from start");
            EXPECT_EQ(r.last().text(3, 1, 8), "Name? ok");
        }
    }
}

TEST(ReadLine, BackspaceStepsBackOverTheWrap) {
    // "Name? " and 74 letters fill row 1; the reply goes on at row 2.
    std::string reply;
    auto r = run("\"" + std::string(80, 'x') + "\" Backspace Backspace Backspace Backspace Backspace Backspace Backspace Enter",
                 [&] { reply = read_line("Name", true); });
    EXPECT_EQ(reply, std::string(73, 'x'));
    EXPECT_EQ(r.last().text(1, 78, 3), "xx ") << "the seventh Backspace blanks column 80 of row 1";
    EXPECT_EQ(r.last().text(2, 1, 6), "      ");
}

TEST(ReadLine, KeepLineLeavesTheCursorAfterTheReply) {
    int row = 0, col = 0;
    run("\"hi\" Enter", [&] {
        move_cursor(25, 10);
        read_line("?", false, true);
        row = cursor_row();
        col = cursor_col();
    });
    EXPECT_EQ(row, 25);
    EXPECT_EQ(col, 13);
}

// The cursor is seen only while a reply is typed, through "Redo from start"
// as well; before and after it is hidden.
TEST(ReadLine, ShowsTheCursorOnlyWhileTheReplyIsTyped) {
    bool before = true, after = true;
    auto r = run("shot \"a,b\" Enter shot \"ok\" shot Enter", [&] {
        before = screen().cursor_shown();
        read_line("Name", true);
        after = screen().cursor_shown();
        read_key();   // waits with the reply done
    });
    EXPECT_FALSE(before);
    ASSERT_EQ(r.shots.size(), 4u);
    EXPECT_TRUE(r.shots[0].cursor_shown);
    EXPECT_TRUE(r.shots[1].cursor_shown) << "asked again";
    EXPECT_TRUE(r.shots[2].cursor_shown);
    EXPECT_EQ(r.shots[2].cursor_row, 3);
    EXPECT_EQ(r.shots[2].cursor_col, 9) << "after the reply typed so far";
    EXPECT_FALSE(after);
    EXPECT_FALSE(r.last().cursor_shown);
}

TEST(Ending, EndProgramAndIllegalFunctionCall) {
    auto ended = run("", [] {
        write_text("bye");
        end_program(7);
    });
    EXPECT_TRUE(ended.ended);
    EXPECT_EQ(ended.exit_code, 7);

    auto error = run("+100 \"k\"", [] {
        move_cursor(3, 1);
        illegal_function_call();
    });
    EXPECT_EQ(error.exit_code, 5);
    EXPECT_EQ(error.last().text(3, 1, 21), "Illegal function call");
    EXPECT_EQ(error.last().text(4, 1, 31), "Hit any key to return to system");
    EXPECT_GE(error.end_time, ms_to_units(100)) << "it ends only after a key";
}

TEST(Cp437, Utf8LiteralsBecomeCodePageBytes) {
    EXPECT_EQ(cp437("╔═╗ a█"), std::string("\xC9\xCD\xBB a\xDB"));
    EXPECT_EQ(cp437("€"), "?");
}

// A character beyond code page 437 is one key with its stand-in byte; one
// whose stand-in is ■ is a key only where the screen shows such
// characters (the reader's), so a program that reads only bytes never gets it.
TEST(KeyBufferText, CharactersBeyondTheCodePage) {
    con::KeyBuffer b;
    EXPECT_TRUE(b.push(con::KeyCode::unicode('c', U'\u010d')));   // č: its letter, always
    EXPECT_FALSE(b.push(con::KeyCode::unicode(254, U'\u0436')));  // ж: no key here
    if (!con::unicode_available()) GTEST_SKIP() << "built without the Unicode libraries";
    con::set_text_cells_shown(true);
    EXPECT_TRUE(b.push(con::KeyCode::unicode(254, U'\u0436')));
    con::set_text_cells_shown(false);
    EXPECT_EQ(b.keys(), 2u);
    EXPECT_EQ(b.take_key(), con::KeyCode::unicode('c', U'\u010d'));
    EXPECT_EQ(b.take_byte(), 254);   // a program that reads bytes sees the stand-in
    EXPECT_TRUE(b.empty());
}
