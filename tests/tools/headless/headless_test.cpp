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
#include "console/platform/console_state.h"
#include "console/virtual/virtual_platform.h"
#include "tools/headless/runner.h"

using namespace con;

namespace {

// Echoes every key as "c<code>" or "x<scan>" with the time it was read;
// Esc ends with exit status 3.
void echo_fixture() {
    set_scroll_region(1, 25);
    set_colours(14, 1, 2);
    write_text(cp437("╔═╗ echo"));
    set_colours(20, 3);
    write_text("blink");
    for (;;) {
        KeyCode k = poll_key();
        if (k.empty()) continue;
        if (k.is(27)) end_program(3);
        set_colours(7, 0);
        write_text((k.extended() ? "x" : "c") + std::to_string(k.code) + " at " +
                   std::to_string(platform().now() / kUnitsPerMs));
    }
}

// A fixture that reads two keys at once whenever it looks.
void burst_fixture() {
    for (;;) {
        wait_key_or_timeout(0);
        delay_ms(50);
        std::string got;
        while (!keys().empty()) got += static_cast<char>(read_key());
        write_text(got);
    }
}

// Shows the book it was handed: its folder, its file, standard input's text.
void book_fixture() {
    write_text("dir=" + files_folder());
    write_text("file=" + book_file());
    write_text(book_text() ? "text=" + *book_text() : "no text");
}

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
    auto dir = std::filesystem::temp_directory_path() / ("headless_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string screen = (dir / "screen.txt").string(), attrs = (dir / "attrs.txt").string();
    args.insert(args.begin(), "headless");
    args.insert(args.end(), {"--screen", screen, "--attrs", attrs});
    std::vector<const char*> argv;
    for (auto& a : args) argv.push_back(a.c_str());
    headless::ProgramTable programs{{"echo", echo_fixture}, {"burst", burst_fixture}, {"book", book_fixture}};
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

TEST(Headless, TypedKeysAndHolds) {
    HeadlessRun r = headless_run({"echo", "--keys", "\"ab\" +500 F1 Esc"});
    EXPECT_EQ(r.status, 3);
    auto screen = lines(r.screen);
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
    EXPECT_EQ(screen[26], "=== shot 2 at 250 ms");
    EXPECT_EQ(screen[28].substr(0, 2), "z ");
}

// --book names a folder or a file of one; --stdin hands a file's text.
TEST(Headless, BookAndStandardInput) {
    const std::string dir = ::testing::TempDir() + "headless_book_" + std::to_string(::getpid());
    std::filesystem::create_directories(dir + "/sub");
    std::ofstream(dir + "/in.txt") << "piped";
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {{"--book", dir + "/sub/novel.txt"}, {"dir=" + dir + "/sub", "file=novel.txt", "no text"}},
        {{"--book", dir + "/sub"}, {"dir=" + dir + "/sub", "file=", "no text"}},
        {{"--book", "novel.txt"}, {"dir=.", "file=novel.txt", "no text"}},
        {{"--stdin", dir + "/in.txt"}, {"dir=.", "file=", "text=piped"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"book"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        HeadlessRun r = headless_run(args);
        EXPECT_EQ(r.status, 0);
        const auto got = lines(r.screen);
        ASSERT_GE(got.size(), 4u);
        for (std::size_t k = 0; k < c.rows.size(); ++k)
            EXPECT_EQ(got[k + 1].substr(0, got[k + 1].find_last_not_of(' ') + 1), c.rows[k]);
    }
    EXPECT_EQ(headless_run({"book", "--stdin", dir + "/none"}).status, 2);
    std::filesystem::remove_all(dir);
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
        EXPECT_EQ(r.status, 2) << (args.empty() ? "" : args.back());
        EXPECT_NE(err.find("headless: "), std::string::npos);
    }
}

// --svg: a picture of the screen in its colours, frames as joined lines.
namespace {

// Row 1: a double corner, a double line, a blank, and characters XML must
// escape, yellow on blue, border green; a blinking "b"; full blocks, an
// upper half block and two light shades.  After a key, row 2 says "second".
void picture_fixture() {
    set_colours(14, 1, 2);
    write_text(cp437("╔═ a<&"), false);
    set_colours(20, 3);
    write_text("b", false);
    set_colours(12, 0);
    write_text(cp437("██▀░░"));
    read_key();
    set_colours(7, 0);
    write_text("second");
}

std::vector<std::string> svg_run(const std::string& name_in_dir, const std::string& keys, int* status) {
    auto dir = std::filesystem::temp_directory_path() / ("headless_svg_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string path = (dir / name_in_dir).string();
    std::vector<std::string> args{"headless", "picture", "--keys", keys, "--svg", path};
    std::vector<const char*> argv;
    for (auto& a : args) argv.push_back(a.c_str());
    headless::ProgramTable programs{{"picture", picture_fixture}};
    *status = headless::run(static_cast<int>(argv.size()), argv.data(), programs);
    std::vector<std::string> files;
    for (int n = 1; n <= 3; ++n) {
        std::string numbered = path;
        auto mark = numbered.find("%d");
        if (mark != std::string::npos) numbered.replace(mark, 2, std::to_string(n));
        else if (n > 1) break;
        if (std::filesystem::exists(numbered)) files.push_back(slurp(numbered));
    }
    std::filesystem::remove_all(dir);
    return files;
}

std::size_t count(const std::string& s, const std::string& what) {
    std::size_t n = 0;
    for (auto at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
    return n;
}

bool has(const std::string& s, const std::string& what) { return s.find(what) != std::string::npos; }

}  // namespace

TEST(HeadlessSvg, LastScreenInItsColoursAndGlyphs) {
    int status = -1;
    auto files = svg_run("screen.svg", "Enter", &status);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(files.size(), 1u);
    const std::string& svg = files[0];
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    EXPECT_TRUE(has(svg, "width=\"736\" height=\"416\""));   // 80x25 cells of 9x16, 8 of border
    EXPECT_TRUE(svg.ends_with("</svg>\n"));
    EXPECT_EQ(count(svg, "<text "), count(svg, "</text>"));
    EXPECT_EQ(count(svg, "<g"), count(svg, "</g>"));
    // The border, then blue under the six cells of row 1 and cyan under the seventh.
    EXPECT_TRUE(has(svg, "<rect x=\"0\" y=\"0\" width=\"736\" height=\"416\" fill=\"#00aa00\"/>"));
    EXPECT_TRUE(has(svg, "<rect x=\"8\" y=\"8\" width=\"54\" height=\"16\" fill=\"#0000aa\"/>"));
    EXPECT_TRUE(has(svg, "<rect x=\"62\" y=\"8\" width=\"9\" height=\"16\" fill=\"#00aaaa\"/>"));
    // The two full blocks are light red background; the half block and the
    // shades are shapes.
    EXPECT_TRUE(has(svg, "<rect x=\"71\" y=\"8\" width=\"18\" height=\"16\" fill=\"#ff5555\"/>"));
    EXPECT_TRUE(has(svg, "<rect x=\"89\" y=\"8\" width=\"9\" height=\"8\" fill=\"#ff5555\"/>"));
    EXPECT_TRUE(has(svg, "<rect x=\"98\" y=\"8\" width=\"18\" height=\"16\" fill=\"#ff5555\" fill-opacity=\"0.25\"/>"));
    // The corner's outer lines meet at its top left, the inner ones inside;
    // the double line runs through the next cell.
    EXPECT_TRUE(has(svg, "stroke=\"#ffff55\""));
    for (const char* segment : {"M10.5 14L17 14", "M14.5 18L17 18", "M10.5 14L10.5 24", "M14.5 18L14.5 24",
                                "M17 14L21.5 14", "M21.5 14L26 14", "M17 18L21.5 18"})
        EXPECT_TRUE(has(svg, segment)) << segment;
    // Glyphs centred on their cells, escaped; the blank is none; "b" blinks.
    EXPECT_TRUE(has(svg, "<text x=\"39.5\" y=\"20.5\">a</text>"));
    EXPECT_TRUE(has(svg, "<text x=\"48.5\" y=\"20.5\">&lt;</text><text x=\"57.5\" y=\"20.5\">&amp;</text>"));
    EXPECT_FALSE(has(svg, "<text x=\"30.5\" y=\"20.5\">"));
    auto blink_group = svg.find("<g fill=\"#aa0000\"><animate attributeName=\"visibility\"");
    ASSERT_NE(blink_group, std::string::npos);
    EXPECT_LT(svg.find("<text x=\"66.5\" y=\"20.5\">b</text>", blink_group), svg.find("</g>", blink_group));
    // The final screen has row 2.
    EXPECT_TRUE(has(svg, "<text x=\"12.5\" y=\"36.5\">s</text>"));
}

TEST(HeadlessSvg, EachSnapshotNumbered) {
    int status = -1;
    auto files = svg_run("shot-%d.svg", "shot Enter", &status);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(files.size(), 2u);   // the shot before Enter, and the final one
    EXPECT_FALSE(has(files[0], ">s</text>"));
    EXPECT_TRUE(has(files[1], "<text x=\"12.5\" y=\"36.5\">s</text>"));
}

namespace {

// Cells beyond code page 437: a wide character and a narrow one after "a".
void unicode_fixture() {
    set_colours(7, 0);
    write_text("a", false);
    write_char("\xe4\xb8\xad", 254, true);   // 中
    write_char("\xd0\xb6", 254, false);      // ж
    read_key();
}

}  // namespace

// The runner's screens and its SVG carry the characters themselves; the
// attributes give both halves of a wide one its colours.
TEST(HeadlessRunner, CellsBeyondCodePage437) {
    auto dir = std::filesystem::temp_directory_path() / ("headless_unicode_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string screen = (dir / "screen.txt").string(), svg = (dir / "screen.svg").string(),
                      attrs = (dir / "attrs.txt").string();
    std::vector<std::string> args{"headless", "unicode", "--keys", "Enter", "--screen", screen,
                                  "--svg", svg, "--attrs", attrs};
    std::vector<const char*> argv;
    for (auto& a : args) argv.push_back(a.c_str());
    headless::ProgramTable programs{{"unicode", unicode_fixture}};
    EXPECT_EQ(headless::run(static_cast<int>(argv.size()), argv.data(), programs), 0);
    const std::string text = slurp(screen), picture = slurp(svg), colours = slurp(attrs);
    std::filesystem::remove_all(dir);
    // 80 columns: "a", the wide character over two, "ж", 76 blanks.
    EXPECT_NE(text.find("\na\xe4\xb8\xad\xd0\xb6" + std::string(76, ' ') + "\n"), std::string::npos) << text;
    // Centred on its two cells (x from 8, 9 a cell): 8 + 9 + 9.
    EXPECT_NE(picture.find("<text x=\"26\" y=\"20.5\">\xe4\xb8\xad</text>"), std::string::npos) << picture;
    EXPECT_NE(picture.find(">\xd0\xb6</text>"), std::string::npos);
    EXPECT_EQ(picture.find(">\xe2\x96\xa0</text>"), std::string::npos);   // no ■ in their place
    EXPECT_NE(colours.find("\n70707070"), std::string::npos);
}
