// Books that are no BOOK.CFG folder, read by vermo: a text file by its
// headings, a folder of text files, EPUBs, a pipe's text; their menus, the
// pages of a long one, and the first screen of a chapter.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/book_fixture.h"
#include "tests/reader/books/zip_maker.h"

namespace {

using book::row;

struct Given {
    std::string file;                            // the book file handed over, "" for the folder
    std::shared_ptr<const std::string> piped;    // standard input's text
};

con::VirtualResult run_book(const book::Folder& f, const Given& g, const std::string& keys) {
    con::VirtualOptions options;
    options.dir = f.path();
    options.book_file = g.file;
    options.stdin_text = g.piped;
    options.keys = keys;
    con::VirtualResult r = con::run_virtual(vermo_main, options);
    EXPECT_EQ(r.error, "");
    return r;
}

std::string trimmed(std::string t) {
    while (!t.empty() && t.back() == ' ') t.pop_back();
    while (!t.empty() && t.front() == ' ') t.erase(0, 1);
    return t;
}

// The menu's entries as the screen shows them: the rows of the box in the
// screen's right half, between its frames.
std::vector<std::string> menu_entries(const con::Snapshot& s) {
    std::vector<std::string> out;
    for (int r = 1; r <= 25; ++r) {
        int left = 0, right = 0;
        for (int c = 40; c <= 80; ++c) {
            if (s.text(r, c, 1) != "║") continue;
            (left == 0 ? left : right) = c;
        }
        if (right > left + 1) out.push_back(trimmed(s.text(r, left + 1, right - left - 1)));
    }
    return out;
}

// The title box's lines that are not blank, parted by '|'.
std::string title_box(const con::Snapshot& s) {
    std::string out;
    for (int r = 4; r <= 8; ++r) {
        int left = 0, right = 0;
        for (int c = 1; c <= 39; ++c) {
            if (s.text(r, c, 1) != "║") continue;
            (left == 0 ? left : right) = c;
        }
        if (right <= left + 1) continue;
        const std::string t = trimmed(s.text(r, left + 1, right - left - 1));
        if (!t.empty()) out += (out.empty() ? "" : "|") + t;
    }
    return out;
}

const std::string kContainer =
    "<?xml version=\"1.0\"?><container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">"
    "<rootfiles><rootfile full-path=\"OPS/book.opf\" media-type=\"application/oebps-package+xml\"/>"
    "</rootfiles></container>";

std::string xhtml(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><html xmlns=\"http://www.w3.org/1999/xhtml\"><head>"
           "<title>x</title></head><body>" + body + "</body></html>";
}

// An EPUB of two chapters, its table of contents the EPUB 3 navigation
// document or the EPUB 2 NCX.
std::string epub(bool epub3) {
    const std::string opf =
        std::string("<?xml version=\"1.0\"?><package xmlns=\"http://www.idpf.org/2007/opf\" version=\"") +
        (epub3 ? "3.0" : "2.0") +
        "\"><metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>Salt and Rope</dc:title>"
        "<dc:creator>Mara Quill</dc:creator></metadata><manifest>" +
        (epub3 ? "<item id=\"nav\" href=\"nav.xhtml\" media-type=\"application/xhtml+xml\" properties=\"nav\"/>"
               : "<item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>") +
        "<item id=\"a\" href=\"a.xhtml\" media-type=\"application/xhtml+xml\"/>"
        "<item id=\"b\" href=\"b.xhtml\" media-type=\"application/xhtml+xml\"/>"
        "</manifest><spine" + (epub3 ? "" : " toc=\"ncx\"") +
        "><itemref idref=\"b\"/><itemref idref=\"a\"/></spine></package>";
    std::vector<zipmaker::Entry> e = {
        {"mimetype", "application/epub+zip", false},
        {"META-INF/container.xml", kContainer},
        {"OPS/book.opf", opf},
        {"OPS/a.xhtml", xhtml("<h1>Knots</h1><p>The second, in the spine.</p>")},
        {"OPS/b.xhtml", xhtml("<h1>Tides</h1><p>The first <em>one</em>.</p><p>Its second paragraph.</p>")},
    };
    if (epub3)
        e.push_back({"OPS/nav.xhtml",
                     "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:epub=\"http://www.idpf.org/2007/ops\">"
                     "<body><nav epub:type=\"toc\"><ol><li><a href=\"b.xhtml\">One: Tides</a></li>"
                     "<li><a href=\"a.xhtml\">Two: Knots</a></li></ol></nav></body></html>"});
    else
        e.push_back({"OPS/toc.ncx",
                     "<?xml version=\"1.0\"?><ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\"><navMap>"
                     "<navPoint id=\"p1\"><navLabel><text>First: Tides</text></navLabel><content src=\"b.xhtml\"/>"
                     "</navPoint><navPoint id=\"p2\"><navLabel><text>Second: Knots</text></navLabel>"
                     "<content src=\"a.xhtml\"/></navPoint></navMap></ncx>"});
    return zipmaker::archive(e);
}

}  // namespace

// Each kind of book: its title box, its menu, and the first rows of the
// chapter Enter opens.
TEST(Books, MenusAndFirstScreens) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;   // written into the folder
        Given given;
        std::string title;                  // the title box's lines not blank, parted by '|'
        std::vector<std::string> menu;      // its entries, QUIT last
        std::string keys;                   // to the chapter shown
        std::vector<std::string> first;     // its first rows
    };
    const std::string headings =
        "Title: Three Forms\nAuthor: Ann Example\n\n"
        "CHAPTER I. The Start\n\nOne begins.\n\n"
        "# A Markdown heading\nText under it.\n\n"
        "IV\n\nThe numeral alone.\n\n"
        "Chapter Twenty-One\nIts title below\n\nThe words' chapter.\n";
    const std::string long_title(50, 'W');
    const Case cases[] = {
        {"the heading forms", {{"forms.txt", headings}}, {"forms.txt", nullptr}, "Three Forms|by Ann Example",
         {"Title: Three Forms", "CHAPTER I. The Start", "A Markdown heading", "IV",
          "Chapter Twenty-One: Its title below", "QUIT"},
         "Down Enter", {"CHAPTER I. The Start", "", "One begins."}},
        {"a file with no heading, titled by its name", {{"notes", "\n\nfirst words\nsecond words\n"}},
         {"notes", nullptr}, "first words", {"first words", "QUIT"}, "Enter", {"", "", "first words"}},
        {"a title longer than the menu is cut to it", {{"long.txt", "# " + long_title + "\n\nText.\n"}},
         {"long.txt", nullptr}, "long.txt", {long_title.substr(0, 35), "QUIT"}, "Enter", {"# " + long_title}},
        {"a folder without BOOK.CFG, in natural order",
         {{"ch10.txt", "\nTen\nx\n"}, {"ch2.txt", "Two\n"}, {"Ch1.md", "One\n"}, {"picture.png", "\x89PNG"}},
         {"", nullptr}, "", {"One", "Two", "Ten", "QUIT"}, "Down Down Enter", {"", "Ten", "x"}},
        {"EPUB 3, titled by its navigation document", {{"salt.epub", epub(true)}}, {"salt.epub", nullptr},
         "Salt and Rope|by Mara Quill", {"One: Tides", "Two: Knots", "QUIT"}, "Enter",
         {"Tides", "", "The first one.", "", "Its second paragraph."}},
        {"EPUB 2, titled by its NCX, known by its bytes", {{"salt.zip", epub(false)}}, {"salt.zip", nullptr},
         "Salt and Rope|by Mara Quill", {"First: Tides", "Second: Knots", "QUIT"}, "Down Enter",
         {"Knots", "", "The second, in the spine."}},
        {"BOOK.CFG named as the file: its folder's book",
         {{"BOOK.CFG", book::Config{{"Named"}, "no sound", "", {"Only"}, {"only.txt"}}.text()},
          {"only.txt", "the only chapter\n"}},
         {"book.cfg", nullptr}, "Named", {"Only", "QUIT"}, "Enter", {"the only chapter"}},
        {"a pipe", {}, {"", std::make_shared<const std::string>("NAME\n       ls - list\n")}, "NAME",
         {"NAME", "QUIT"}, "Enter", {"NAME", "       ls - list"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        book::Folder f;
        for (const auto& [name, bytes] : c.files) f.write(name, bytes);
        const con::VirtualResult r = run_book(f, c.given, "shot " + c.keys);
        ASSERT_EQ(r.shots.size(), 2u);
        if (!c.title.empty()) {
            EXPECT_EQ(title_box(r.shots[0]), c.title);
        }
        EXPECT_EQ(menu_entries(r.shots[0]), c.menu);
        for (std::size_t k = 0; k < c.first.size(); ++k) EXPECT_EQ(row(r.last(), static_cast<int>(k) + 1), c.first[k]);
        EXPECT_EQ(row(r.last(), 25).substr(0, 20), "     Use arrows & Pa");
    }
}

// 45 chapters: pages of twenty in the same menu, PgDn and PgUp (and Right
// and Left) between them, the page and its keys told beside the menu, and
// Enter opens the chapter of the page shown.
TEST(Books, MoreThanTwentyChaptersInPages) {
    book::Folder f;
    for (int k = 1; k <= 45; ++k) f.write("part" + std::to_string(k) + ".txt", "Part " + std::to_string(k) + "\n");
    const con::VirtualResult r = run_book(f, {}, "shot PgDn shot Right shot PgDn shot Left Up shot Down Down Enter");
    ASSERT_EQ(r.shots.size(), 6u);
    auto entries = [](int from, int to) {
        std::vector<std::string> e;
        for (int k = from; k <= to; ++k) e.push_back("Part " + std::to_string(k));
        e.push_back("QUIT");
        return e;
    };
    EXPECT_EQ(menu_entries(r.shots[0]), entries(1, 20));
    EXPECT_EQ(r.shots[0].text(16, 5, 33), "Page 1 of 3: chapters 1-20       ");
    EXPECT_EQ(r.shots[0].text(17, 5, 33), "[PgDn] next page, [PgUp] previous");
    EXPECT_EQ(menu_entries(r.shots[1]), entries(21, 40));
    EXPECT_EQ(r.shots[1].text(16, 5, 28), "Page 2 of 3: chapters 21-40 ");
    EXPECT_EQ(menu_entries(r.shots[2]), entries(41, 45));
    EXPECT_EQ(r.shots[2].text(16, 5, 28), "Page 3 of 3: chapters 41-45 ");
    EXPECT_EQ(menu_entries(r.shots[3]), entries(41, 45));   // no page after the last
    // Back a page, the bar on its first row; Up wraps to QUIT, two Downs
    // to the page's second chapter.
    EXPECT_EQ(menu_entries(r.shots[4]), entries(21, 40));
    EXPECT_EQ(r.shots[4].text(23, 58, 4), "QUIT");
    EXPECT_EQ(r.shots[4].cell(23, 59).attr, 0x71);   // the bar on it
    EXPECT_EQ(row(r.last(), 1), "Part 22");
    // Twenty chapters are one page, with no page box.
    book::Folder twenty;
    for (int k = 1; k <= 20; ++k) twenty.write("p" + std::to_string(k), "P\n");
    const con::VirtualResult one = run_book(twenty, {}, "");
    EXPECT_EQ(menu_entries(one.last()).size(), 21u);
    EXPECT_EQ(trimmed(one.last().text(16, 1, 40)), "");
}

// A UTF-8 BOOK.CFG names its files in full: a 40-character name opens.
TEST(Books, LongFileNamesOfAUtf8BookCfg) {
    book::Folder f;
    const std::string name = "chapitre-premier-du-livre-de-l’été.text";   // 40 characters
    book::Config cfg;
    cfg.chapters = {"Premier"};
    cfg.files = {name};
    f.write("BOOK.CFG", cfg.text());
    f.write(name, "the whole name\n");
    EXPECT_EQ(row(book::run(f, "Enter").last(), 1), "the whole name");
}

// A book that cannot be read: its reason as the parting line, status 1,
// and nothing else shown.
TEST(Books, UnreadableBooksEndWithTheirReason) {
    struct Case {
        const char* what;
        std::string name, bytes;
        std::string reason;   // the parting line begins so
    };
    std::string no_container = zipmaker::archive({{"mimetype", "application/epub+zip", false}});
    std::string locked = zipmaker::archive({{"mimetype", "application/epub+zip", false},
                                            {"META-INF/container.xml", kContainer},
                                            {"META-INF/rights.xml", "<rights/>"}});
    std::string cut = epub(true);
    cut.resize(cut.size() / 2);
    const Case cases[] = {
        {"no ZIP at all", "junk.epub", "not a zip", "cannot read the EPUB 'junk.epub': "},
        {"an archive cut short", "cut.epub", cut, "cannot read the EPUB 'cut.epub': "},
        {"no container", "plain.epub", no_container, "cannot read the EPUB 'plain.epub': "},
        {"locked", "locked.epub", locked, "cannot read the EPUB 'locked.epub': the book is locked (DRM)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        book::Folder f;
        f.write(c.name, c.bytes);
        const con::VirtualResult r = run_book(f, {c.name, nullptr}, "Enter Enter");
        EXPECT_TRUE(r.ended);
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(r.parting_line.substr(0, c.reason.size()), c.reason) << r.parting_line;
        EXPECT_EQ(book::page(r.last()), std::string(24, '\n'));
        EXPECT_EQ(r.shots.size(), 1u);
    }
}
