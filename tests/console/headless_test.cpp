// The headless runner: command line, key script and output formats, against
// a small fixture program.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/console_state.h"
#include "console/virtual_platform.h"
#include "tools/headless/runner.h"

using namespace con;

namespace {

// Echoes every key as "c<code>" or "x<scan>" with the time it was read;
// Esc ends with exit status 3.
void echo_fixture() {
    set_scroll_region(1, 25);
    // Colour 14 on 1 reads back as "e1" in the attribute dump: one hex digit for the foreground,
    // then one for the background.
    set_colours(14, 1, 2);
    write_text(cp437("╔═╗ echo"));
    // 20 is 16 + 4: the 16 asks for blinking, which the dump shows by adding 8 to the background
    // digit, so 4 on 3 becomes "4b".
    set_colours(20, 3);
    write_text("blink");
    for (;;) {
        KeyCode k = poll_key();
        if (k.empty()) continue;
        // Tested before the echo, so Esc ends the run without leaving a line of its own on the
        // screen.
        if (k.is(27)) end_program(3);
        set_colours(7, 0);
        write_text((k.extended() ? "x" : "c") + std::to_string(k.code) + " at " +
                   std::to_string(platform().now() / kUnitsPerMs));
    }
}

// A fixture that reads two keys at once whenever it looks.
void burst_fixture() {
    for (;;) {
        // A limit of 0 means no time limit: the fixture stays here until a key is pressed, or
        // until the runner ends the run.
        wait_key_or_timeout(0);
        // Moves the virtual clock on before the read, so the text of a burst typed at 0 ms is on
        // the screen at 50 ms.
        delay_ms(50);
        std::string got;
        while (!keys().empty()) got += static_cast<char>(read_key());
        write_text(got);
    }
}

// A file that can't be opened gives an empty string, which is what a run refused for bad usage may
// leave.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct HeadlessRun {
    int status;
    std::string screen, attrs;
};

HeadlessRun headless_run(std::vector<std::string> args) {
    // The process id keeps test processes running at the same time out of each other's files.
    auto dir = std::filesystem::temp_directory_path() / ("headless_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string screen = (dir / "screen.txt").string(), attrs = (dir / "attrs.txt").string();
    args.insert(args.begin(), "headless");
    args.insert(args.end(), {"--screen", screen, "--attrs", attrs});
    std::vector<const char*> argv;
    // The pointers refer to the strings inside args, so the loop takes references and args must
    // not change after this.
    for (auto& a : args) argv.push_back(a.c_str());
    headless::ProgramTable programs{{"echo", echo_fixture}, {"burst", burst_fixture}};
    // Braced initialisers are evaluated left to right, so the run has written both files before
    // they are read.
    HeadlessRun r{headless::run(static_cast<int>(argv.size()), argv.data(), programs), slurp(screen), slurp(attrs)};
    std::filesystem::remove_all(dir);
    return r;
}

std::vector<std::string> lines(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

}  // namespace

TEST(KeyScript, Tokens) {
    std::string error;
    // Seven tokens: the quoted text gives one for each of its three characters, the whole burst is
    // one, and Enter, the hold and the shot are one each.
    auto t = parse_key_script("\"a\\\"b\" Enter burst{ F10 Ctrl-C Byte-200 } +250 shot", &error);
    ASSERT_TRUE(t) << error;
    ASSERT_EQ(t->size(), 7u);
    EXPECT_EQ((*t)[1].keys[0], KeyCode::character('"'));
    EXPECT_EQ((*t)[3].keys[0], KeyCode::character(13));
    EXPECT_EQ((*t)[4].keys, (std::vector<KeyCode>{KeyCode::scan(68), KeyCode::character(3), KeyCode::character(200)}));
    EXPECT_EQ((*t)[5].hold, ms_to_units(250));
    EXPECT_EQ((*t)[6].kind, ScriptToken::Kind::Shot);

    for (const char* bad : {"Enterr", "\"open", "burst{ Up", "+x", "Byte-256", "burst{ shot }", "F11"}) {
        std::string why;
        EXPECT_FALSE(parse_key_script(bad, &why)) << bad;
        EXPECT_FALSE(why.empty()) << bad;
    }
}

TEST(Headless, TypedKeysAndHolds) {
    HeadlessRun r = headless_run({"echo", "--keys", "\"ab\" +500 F1 Esc"});
    EXPECT_EQ(r.status, 3);
    auto screen = lines(r.screen);
    // A shot is a heading line and 25 screen rows, so screen row n is at index n.
    ASSERT_EQ(screen.size(), 26u);   // one final shot
    EXPECT_EQ(screen[0].rfind("=== shot 1 at ", 0), 0u);
    EXPECT_EQ(screen[1].rfind("╔═╗ echo  ", 0), 0u);
    EXPECT_EQ(screen[3], "c97 at 0" + std::string(72, ' ')) << "trailing blanks are kept";
    EXPECT_EQ(screen[4].substr(0, 9), "c98 at 0 ") << "the second key at the next empty poll";
    EXPECT_EQ(screen[5].substr(0, 12), "x59 at 500  ");
    auto attrs = lines(r.attrs);
    EXPECT_EQ(attrs[1].substr(0, 4), "e1e1");
    EXPECT_EQ(attrs[2].substr(0, 2), "4b") << "blinking red on cyan: background digit + 8";
    EXPECT_EQ(attrs[3].substr(0, 2), "70");
}

TEST(Headless, BurstTypesAheadAndShotsAreTaken) {
    HeadlessRun r = headless_run({"burst", "--keys", "burst{ \"xy\" } shot \"z\"", "--settle", "200"});
    EXPECT_EQ(r.status, 124) << "still running at the end";
    auto screen = lines(r.screen);
    ASSERT_EQ(screen.size(), 52u);
    EXPECT_EQ(screen[0], "=== shot 1 at 50 ms");
    EXPECT_EQ(screen[1].substr(0, 3), "xy ");
    // The last key is typed at 50 ms and the 200 ms of settling follow, hence 250; row 2 of this
    // shot is at 26 + 2.
    EXPECT_EQ(screen[26], "=== shot 2 at 250 ms");
    EXPECT_EQ(screen[28].substr(0, 2), "z ");
}

TEST(Headless, BadUsageIsStatusTwo) {
    const std::vector<std::vector<std::string>> bad = {
        {"nosuch"}, {"echo", "--keys", "Whatever"}, {"echo", "--frobnicate"},
        {"echo", "--keys-file", "/nonexistent/keys"}, {"echo", "--settle", "x"}, {},
        {"echo", "--keys"},
    };
    for (const auto& args : bad) {
        ::testing::internal::CaptureStderr();
        HeadlessRun r = headless_run(args);
        std::string err = ::testing::internal::GetCapturedStderr();
        // back() on an empty vector is undefined, and one case has no arguments.
        EXPECT_EQ(r.status, 2) << (args.empty() ? "" : args.back());
        EXPECT_NE(err.find("headless: "), std::string::npos);
    }
}
