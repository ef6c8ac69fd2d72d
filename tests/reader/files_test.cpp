// The programs' file access: names looked up as on the PC, the
// text-file line rules, positions, and read errors.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/book_fixture.h"
#include "console/files.h"
#include "tests/reader/failing_reads.h"
#include "console/screen/utf8_text.h"

namespace {

// Runs `body` with the folder as the program's current directory.
void in_folder(const book::Folder& f, const std::function<void()>& body) {
    con::VirtualOptions options;
    options.dir = f.path();
    con::VirtualResult r = con::run_virtual(body, options);
    EXPECT_TRUE(r.ended);
}

std::vector<std::string> all_lines(con::InFile& in, std::size_t max = 200) {
    std::vector<std::string> lines;
    std::string buf(max, '\0');
    while (!in.at_end() && lines.size() < 1000) lines.emplace_back(buf.data(), in.read_line(buf.data(), max));
    return lines;
}

std::string first_line(const book::Folder& f, const std::string& name) {
    std::string got = "(not opened)";
    in_folder(f, [&] {
        con::InFile in;
        if (!in.open(f.path(), name)) return;
        std::vector<std::string> lines = all_lines(in);
        got = lines.empty() ? "" : lines.front();
    });
    return got;
}

TEST(LineRules, EndsOfLinesAndOfTheFile) {
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\n\rb", {"a", "", "b"}},           // LF then CR: two line ends
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"\r\n", {""}},
        {"abc", {"abc"}},                     // no final line end
        {"", {}},
        {"a\x1a" "b\r\n", {"a"}},            // nothing after byte 26 is read
        {"\x1a" "a\r\n", {}},
        {"a\r\n\x1a", {"a"}},
        {"tab\there\x01\x7f\r\n", {"tab\there\x01\x7f"}},
    };
    book::Folder f;
    for (const Case& c : cases) {
        f.write("t.txt", c.bytes);
        in_folder(f, [&] {
            con::InFile in;
            ASSERT_TRUE(in.open(f.path(), "t.txt"));
            EXPECT_EQ(all_lines(in), c.lines) << testing::PrintToString(c.bytes);
            // Past the end: empty lines, no error.
            char buf[8];
            EXPECT_EQ(in.read_line(buf, 8), 0u);
            EXPECT_TRUE(in.at_end());
            EXPECT_EQ(in.error(), 0);
        });
    }
}

TEST(LineRules, LongLinesKeepTheirStartAndLineEndsSpanBlocks) {
    book::Folder f;
    // A CR as the last byte of the first 64 KiB block and its LF as the first
    // of the next must still make one line end.
    std::string bytes(65535, 'x');
    bytes += "\r\nnext\r\n";
    bytes += std::string(200000, 'y') + "\nlast";
    f.write("t.txt", bytes);
    in_folder(f, [&] {
        con::InFile in;
        ASSERT_TRUE(in.open(f.path(), "t.txt"));
        std::vector<std::string> lines = all_lines(in, 80);
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(lines[0], std::string(80, 'x'));
        EXPECT_EQ(lines[1], "next");
        EXPECT_EQ(lines[2], std::string(80, 'y'));
        EXPECT_EQ(lines[3], "last");   // the line after the long one comes whole
    });
    f.write("u.txt", "abcdefgh\r\nxy\r\n");
    in_folder(f, [&] {
        con::InFile in;
        ASSERT_TRUE(in.open(f.path(), "u.txt"));
        EXPECT_EQ(all_lines(in, 5), (std::vector<std::string>{"abcde", "xy"}));
    });
}

// A UTF-8 character that the reader's 64 KiB block cuts is decoded whole
// from the next block; one that the file's end cuts shows its bytes.
TEST(LineRules, Utf8CharactersCutByTheBlockOrTheFile) {
    constexpr std::size_t kBlock = 65536;
    book::Folder f;
    for (const std::string ch : {"é", "—", "😀"}) {
        for (std::size_t cut = 1; cut < ch.size(); ++cut) {
            SCOPED_TRACE(testing::Message() << ch << " cut after " << cut);
            std::string bytes = "é" + std::string(kBlock - 10, 'x') + "\n";
            bytes += std::string(kBlock - bytes.size() - cut - 2, 'a') + "ab" + ch + "cd\nend";
            f.write("t.txt", bytes);
            // The file's last block ends in the middle of the character.
            f.write("u.txt", bytes.substr(0, kBlock));
            in_folder(f, [&] {
                con::InFile in;
                ASSERT_TRUE(in.open(f.path(), "t.txt"));
                EXPECT_EQ(in.encoding(), con::TextEncoding::utf8);
                in.skip_lines(1);
                const std::vector<std::string> lines = all_lines(in, 70000);
                ASSERT_EQ(lines.size(), 2u);
                const std::string expected = ch == "é" ? "\x82" : ch == "—" ? "-" : "\xfe";
                EXPECT_EQ(lines[0].substr(lines[0].size() - 5), "ab" + expected + "cd");
                EXPECT_EQ(lines[1], "end");
                ASSERT_TRUE(in.open(f.path(), "u.txt"));
                in.skip_lines(1);
                const std::vector<std::string> cut_off = all_lines(in, 70000);
                ASSERT_EQ(cut_off.size(), 1u);
                EXPECT_EQ(cut_off[0].substr(cut_off[0].size() - 2 - cut), "ab" + ch.substr(0, cut));
                EXPECT_EQ(in.tell(), kBlock);
            });
        }
    }
}

// Offsets are the file's bytes; a byte-order mark is before the text.
TEST(Positions, AByteOrderMarkIsNoPartOfTheText) {
    book::Folder f;
    f.write("t.txt", "\xEF\xBB\xBF" "first\nsecond\n");
    in_folder(f, [&] {
        con::InFile in;
        ASSERT_TRUE(in.open(f.path(), "t.txt"));
        EXPECT_EQ(in.tell(), 3u);
        EXPECT_EQ(all_lines(in), (std::vector<std::string>{"first", "second"}));
        in.rewind();
        EXPECT_EQ(in.read_byte(), 'f');
        in.seek(1);   // inside the mark: the text's start
        EXPECT_EQ(in.tell(), 3u);
        EXPECT_EQ(all_lines(in), (std::vector<std::string>{"first", "second"}));
    });
}

TEST(Positions, SeekToAToldOffsetAndRewind) {
    book::Folder f;
    f.write("t.txt", book::numbered(50000));   // several blocks
    in_folder(f, [&] {
        con::InFile in;
        ASSERT_TRUE(in.open(f.path(), "t.txt"));
        char buf[20];
        std::uint64_t at_3 = 0, at_40000 = 0;
        for (int n = 1; n <= 45000; ++n) {
            if (n == 3) at_3 = in.tell();
            if (n == 40000) at_40000 = in.tell();
            in.skip_line();
        }
        in.seek(at_3);
        EXPECT_EQ(std::string(buf, in.read_line(buf, 20)), "Line 3");
        in.seek(at_40000);
        EXPECT_EQ(std::string(buf, in.read_line(buf, 20)), "Line 40000");
        all_lines(in);
        in.seek(at_40000);   // back from the end
        EXPECT_FALSE(in.at_end());
        EXPECT_EQ(std::string(buf, in.read_line(buf, 20)), "Line 40000");
        in.rewind();
        EXPECT_EQ(in.read_byte(), 'L');
        EXPECT_EQ(in.peek_byte(), 'i');
    });
}

TEST(Lookup, NamesAsOnThePc) {
    book::Folder f;
    f.write("chap1.txt", "lower\n");
    f.write("Mixed.Txt", "mixed\n");
    f.write("both.txt", "exact\n");
    f.write("BOTH.TXT", "upper\n");
    ::mkdir((f.path() + "/sub").c_str(), 0755);
    f.write("sub/inner.txt", "inner\n");
    ::mkdir((f.path() + "/folder.txt").c_str(), 0755);
    ::mkfifo((f.path() + "/pipe.txt").c_str(), 0644);

    EXPECT_EQ(first_line(f, "chap1.txt"), "lower");
    EXPECT_EQ(first_line(f, "CHAP1.TXT"), "lower");
    EXPECT_EQ(first_line(f, "mixed.txt"), "mixed");
    EXPECT_EQ(first_line(f, "both.txt"), "exact");   // the exact name first
    EXPECT_EQ(first_line(f, "BOTH.TXT"), "upper");
    EXPECT_EQ(first_line(f, "Both.txt"), "upper");   // several matches: the first in byte order
    // No other folder is searched, and only regular files open; a pipe must
    // not hang the open.
    for (const char* name : {"sub/inner.txt", "../x", "/etc/passwd", "", "sub", "folder.txt",
                             "pipe.txt", "missing.txt", "."})
        EXPECT_EQ(first_line(f, name), "(not opened)") << name;
    EXPECT_EQ(first_line(f, std::string("chap1.txt\0x", 11)), "(not opened)");
}

TEST(ReadErrors, AFailedReadIsKeptAndReadsAsTheEnd) {
    book::Folder f;
    // Reading this file fails with an I/O error at its first byte.
    f.symlink("bad.txt", "/proc/self/mem");
    in_folder(f, [&] {
        con::InFile in;
        ASSERT_TRUE(in.open(f.path(), "bad.txt"));
        EXPECT_TRUE(in.at_end());
        EXPECT_EQ(in.error(), EIO);
        char buf[4];
        EXPECT_EQ(in.read_line(buf, 4), 0u);
        in.rewind();
        EXPECT_EQ(in.error(), EIO);
        EXPECT_TRUE(in.open(f.path(), "bad.txt"));   // a new open starts afresh
        EXPECT_EQ(in.error(), 0);
    });
}

}  // namespace

namespace {

// The lines from the read position to the end counted one by one, with the
// offsets of numbers first, first + every, ...: what count_to_end must give.
std::uint64_t count_one_by_one(con::InFile& in, std::uint64_t first, std::uint64_t every,
                               std::vector<std::uint64_t>* marks) {
    std::uint64_t n = 0;
    for (;; ++n) {
        if (n >= first && (n - first) % every == 0 && !in.at_end()) marks->push_back(in.tell());
        if (in.skip_lines(1) == 0) return n;
    }
}

}  // namespace

// Counted in parts side by side (parts of a few KB here, of megabytes in a
// chapter), the lines and the kept offsets are those of a count one line at
// a time: rows of a UTF-8 file of long lines, CR LF ends, a last line with no
// end, a byte 26 in the middle of a part, a count from the middle, and a read
// failing in the middle of a part, where both counts end, the lines before it
// still read.
TEST(LineRules, ACountInPartsIsACountLineByLine) {
    std::string prose;
    for (int i = 0; i < 3000; ++i) {
        prose += "Line " + std::to_string(i) + " of prose, ";
        if (i % 3 == 0) prose += "é, with more words to make it wrap beyond its row: " + std::string(i % 200, 'w') + " end";
        if (i % 7 == 0) prose += std::string(90, ' ') + "\tafter";
        prose += i % 5 == 0 ? "\r\n" : "\n";
    }
    struct Case {
        const char* what;
        std::string bytes;
        std::size_t width;
        std::uint64_t skip_first;
        std::uint64_t bad_from = 0;   // reads fail from this offset on, when not 0
    };
    const std::vector<Case> cases = {
        {"rows of a UTF-8 file", prose + "no end", 80, 0},
        {"its whole lines", prose, 0, 0},
        {"from the middle", prose, 80, 1234},
        {"a byte 26", prose.substr(0, 100000) + "\x1a" + prose, 80, 7},
        {"code page 437", std::string(200000, 'x') + "\n\xe9\n" + "a\r\nb\rc\n", 80, 0},
        {"a read failing in a part", prose, 80, 7, 150001},
    };
    for (const Case& c : cases) {
        for (std::uint64_t first : {0, 5, 299}) {
            SCOPED_TRACE(testing::Message() << c.what << ", first " << first);
            book::Folder f;
            f.write("t.txt", c.bytes);
            std::optional<book::FailingReads> bad;
            if (c.bad_from) bad.emplace(f.path() + "/t.txt", c.bad_from);
            in_folder(f, [&] {
                con::InFile in;
                ASSERT_TRUE(in.open(f.path(), "t.txt"));
                in.set_row_width(c.width);
                in.skip_lines(c.skip_first);
                const std::uint64_t here = in.tell();
                std::vector<std::uint64_t> parts, one_by_one;
                const std::uint64_t counted = in.count_to_end(first, 300, &parts, 4096);
                EXPECT_EQ(in.tell(), here);
                EXPECT_EQ(counted, count_one_by_one(in, first, 300, &one_by_one));
                EXPECT_EQ(parts, one_by_one);
                EXPECT_GT(counted, 2u);
                EXPECT_EQ(in.error(), c.bad_from ? EIO : 0);
            });
        }
    }
}

// Lines tried in parts side by side (parts of a few KB here) are the file's
// lines from the read position, each tried once and whole, a line across
// a part's end among them: a part reads on to finish it.  The position
// stays; a line that passes is found, whichever part holds it.
TEST(LineRules, LinesTriedInPartsAreTheFilesLines) {
    std::string prose;
    for (int i = 0; i < 3000; ++i) {
        prose += "Line " + std::to_string(i) + " of prose, é " + std::string(i % 300, 'w');
        prose += i % 5 == 0 ? "\r\n" : "\n";
    }
    for (std::uint64_t skip : {0, 1, 1234}) {
        SCOPED_TRACE(testing::Message() << "from line " << skip);
        book::Folder f;
        f.write("t.txt", prose + "no end");
        in_folder(f, [&] {
            con::InFile in;
            ASSERT_TRUE(in.open(f.path(), "t.txt"));
            in.set_row_width(80);
            in.skip_lines(skip);
            const std::uint64_t here = in.tell();
            std::vector<std::string> expected;
            const std::string rest = (prose + "no end").substr(here);
            for (std::size_t at = 0; at <= rest.size();) {
                const std::size_t lf = rest.find('\n', at);
                expected.push_back(rest.substr(at, lf == std::string::npos ? std::string::npos : lf - at));
                if (lf == std::string::npos) break;
                at = lf + 1;
            }
            std::mutex m;
            std::vector<std::string> tried;
            EXPECT_FALSE(in.any_line([&](std::string_view line) {
                const std::lock_guard<std::mutex> lock(m);
                tried.emplace_back(line);
                return false;
            }, 4096));
            std::sort(tried.begin(), tried.end());
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(tried, expected);
            EXPECT_EQ(in.tell(), here);
            for (const std::string& target : {expected.front(), expected[expected.size() / 2], std::string("no end")})
                EXPECT_TRUE(in.any_line([&](std::string_view line) { return line == target; }, 4096)) << target;
            EXPECT_EQ(in.tell(), here);
        });
    }
}

// A row by width, whatever place a wide character has in its line (within
// the row, right after it, past the block that ends it), among one-column
// letters of two bytes (Latin) and of three (the table's): never more than
// 80 columns, the row by characters where its characters and the one after
// them take a column each, 80 columns when the wide one comes later.
TEST(LineRules, ARowByWidthIsFullWhereverItsWideCharacterStands) {
    const std::string wide = "\xe4\xb8\xad";   // 中
    for (const std::string& filler : {std::string("\xc3\xa9"), std::string("\xe2\x80\xa6")}) {   // é, …
        for (int k = 0; k <= 200; ++k) {
            SCOPED_TRACE(testing::Message() << "wide character after " << k << " of " << filler);
            std::string line;
            for (int i = 0; i < k; ++i) line += filler;
            line += wide;
            for (int i = 0; i < 200; ++i) line += filler;
            line += "\n";
            const auto* p = reinterpret_cast<const unsigned char*>(line.data());
            const con::Row row = con::utf8_cell_row(p, p + line.size(), 80);
            int columns = 0;
            std::size_t at = 0;
            for (; at < row.used; at += line.compare(at, 3, wide) == 0 ? 3 : filler.size())
                columns += line.compare(at, 3, wide) == 0 ? 2 : 1;
            EXPECT_EQ(at, row.used);
            EXPECT_FALSE(row.line_ends);
            EXPECT_LE(columns, 80);
            // A row of one-column characters, the one after them too, is
            // the row by characters; past it the wide character leaves the
            // row full.
            const con::Row by_chars = con::utf8_row(p, p + line.size(), 80);
            bool high;
            if (con::one_column_row(p, by_chars.used, p + line.size(), &high)) {
                EXPECT_EQ(row.used, by_chars.used);
            }
            if (k > 80) {
                EXPECT_EQ(columns, 80);
            }
        }
    }
}
