#pragma once
// Books for the reader's scenario tests: a temporary folder with BOOK.CFG and
// chapter files, a run of vermo in it on the virtual platform, and what
// its screens show.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "console/virtual/virtual_platform.h"
#include "tests/support/temp_folder.h"
#include "reader/vermo.h"

namespace book {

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
// The screen's first rows are `rows`, and the row after them is empty.
void expect_rows(const con::Snapshot& s, const std::vector<std::string>& rows);
// n copies of s.
std::string repeat(const std::string& s, int n);
// The reading area: the 24 rows trimmed, as one text of lines.
std::string page(const con::Snapshot& s);
// The page showing file lines from..to of a numbered chapter.
std::string numbered_page(int from, int to);

}  // namespace book
