#include "tests/support/book_fixture.h"

namespace book {

// "Line 1" to "Line n", each ended by eol.
std::string numbered(int n, const std::string& eol) {
    std::string out;
    for (int i = 1; i <= n; ++i) out += "Line " + std::to_string(i) + eol;
    return out;
}

// A silent book of one chapter, chapter.txt, holding `text`.
void one_chapter(const Folder& f, const std::string& text) {
    Config c;
    c.chapters = {"The Chapter"};
    c.files = {"chapter.txt"};
    f.write("BOOK.CFG", c.text());
    f.write("chapter.txt", text);
}

// vermo run in the folder with the key script.
con::VirtualResult run(const Folder& f, const std::string& keys, long settle_ms) {
    con::VirtualOptions options;
    options.dir = f.path();
    options.keys = keys;
    options.settle = con::ms_to_units(static_cast<std::uint64_t>(settle_ms));
    con::VirtualResult r = con::run_virtual(vermo_main, options);
    EXPECT_EQ(r.error, "");
    return r;
}

// A row of a snapshot without its trailing blanks.
std::string row(const con::Snapshot& s, int r) {
    std::string t = s.row_utf8(r);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
}

void expect_rows(const con::Snapshot& s, const std::vector<std::string>& rows) {
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(row(s, static_cast<int>(i) + 1), rows[i]) << "row " << i + 1;
    EXPECT_EQ(row(s, static_cast<int>(rows.size()) + 1), "");
}

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// The reading area: the 24 rows trimmed, as one text of lines.
std::string page(const con::Snapshot& s) {
    std::string out;
    for (int r = 1; r <= 24; ++r) out += row(s, r) + "\n";
    return out;
}

// The page showing file lines from..to of a numbered chapter.
std::string numbered_page(int from, int to) {
    std::string out;
    for (int i = from; i <= to; ++i) out += "Line " + std::to_string(i) + "\n";
    for (int i = to - from + 1; i < 24; ++i) out += "\n";
    return out;
}

}  // namespace book
