#pragma once
// Books for the reader's scenario tests: a temporary folder with BOOK.CFG and
// chapter files, and a run of vermo in it on the virtual platform.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/virtual/virtual_platform.h"
#include "reader/vermo.h"

namespace book {

class Folder {
public:
    Folder() {
        char tmpl[] = "/tmp/vermo-test-XXXXXX";
        const char* made = ::mkdtemp(tmpl);
        EXPECT_NE(made, nullptr);
        path_ = made ? made : "/nonexistent";
    }
    ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    const std::string& path() const { return path_; }
    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream out(path_ + "/" + name, std::ios::binary);
        out << bytes;
    }
    void symlink(const std::string& name, const std::string& target) const {
        EXPECT_EQ(::symlink(target.c_str(), (path_ + "/" + name).c_str()), 0);
    }

private:
    std::string path_;
};

// BOOK.CFG from its parts: titles for lines 1-5, the sound and layout lines,
// the twenty chapter-title lines 8-27, then the file names (missing lines
// are written empty).
struct Config {
    std::vector<std::string> titles = {"A Test Book"};
    std::string sound = "no sound";
    std::string layout;
    std::vector<std::string> chapters;
    std::vector<std::string> files;

    std::string text(const std::string& eol = "\n") const {
        std::string out;
        for (int i = 0; i < 5; ++i) out += (i < static_cast<int>(titles.size()) ? titles[i] : "") + eol;
        out += sound + eol + layout + eol;
        for (int i = 0; i < 20; ++i) out += (i < static_cast<int>(chapters.size()) ? chapters[i] : "") + eol;
        for (const std::string& f : files) out += f + eol;
        return out;
    }
};

// "Line 1" to "Line n", each ended by eol.
std::string numbered(int n, const std::string& eol = "\n");
// A silent book of one chapter, chapter.txt, holding `text`.
void one_chapter(const Folder& f, const std::string& text);
// vermo run in the folder with the key script.
con::VirtualResult run(const Folder& f, const std::string& keys, long settle_ms = 3000);
// A row of a snapshot without its trailing blanks.
std::string row(const con::Snapshot& s, int r);
// The reading area: the 24 rows trimmed, as one text of lines.
std::string page(const con::Snapshot& s);
// The page showing file lines from..to of a numbered chapter.
std::string numbered_page(int from, int to);

}  // namespace book
