// EPUBs: the package read into a book (EPUB 3 with its navigation
// document, EPUB 2 with its NCX), XHTML as text, and every hostile archive
// a message.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "reader/books/book.h"
#include "reader/books/epub_book.h"
#include "reader/books/zip_archive.h"
#include "tests/reader/books/zip_maker.h"
#include "tests/support/temp_folder.h"

using namespace vermo::books;

namespace {

// Names the package file by its full archive path. The hrefs inside that package are relative to
// its folder, so `text/a.xhtml` there stands for the entry `OEBPS/text/a.xhtml`.
const std::string kContainer =
    "<?xml version=\"1.0\"?><container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">"
    "<rootfiles><rootfile full-path=\"OEBPS/content.opf\" media-type=\"application/oebps-package+xml\"/>"
    "</rootfiles></container>";

// Both kinds of book share this manifest and spine; only the version attribute differs. The spine
// runs c2, c1, c3 while the archive holds a, b, c, so a reader that followed archive or name order
// would fail. The title holds a line break and two spaces that have to shrink to one space, and
// `b%20two` has to be decoded before it matches an entry.
std::string opf(bool epub3) {
    return std::string("<?xml version=\"1.0\"?><package xmlns=\"http://www.idpf.org/2007/opf\" version=\"") +
           (epub3 ? "3.0" : "2.0") +
           "\"><metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>The Harbour\n  Book</dc:title>"
           "<dc:creator>Ann Example</dc:creator></metadata><manifest>"
           "<item id=\"nav\" href=\"nav.xhtml\" media-type=\"application/xhtml+xml\" properties=\"nav\"/>"
           "<item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>"
           "<item id=\"c2\" href=\"text/b%20two.xhtml\" media-type=\"application/xhtml+xml\"/>"
           "<item id=\"c1\" href=\"text/a.xhtml\" media-type=\"application/xhtml+xml\"/>"
           "<item id=\"c3\" href=\"text/c.xhtml\" media-type=\"application/xhtml+xml\"/>"
           "</manifest><spine toc=\"ncx\"><itemref idref=\"c2\"/><itemref idref=\"c1\"/><itemref idref=\"c3\"/>"
           "</spine></package>";
}

// The landmarks list comes first, so taking the first `nav` found would title a.xhtml "Wrong". In
// the toc, the nested "A part" points into the same document as its parent and must not replace
// the parent's title, and `#top` must be cut off before the path is matched. c.xhtml is left out
// on purpose, to be titled another way.
const std::string kNav =
    "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:epub=\"http://www.idpf.org/2007/ops\"><body>"
    "<nav epub:type=\"landmarks\"><ol><li><a href=\"text/a.xhtml\">Wrong</a></li></ol></nav>"
    "<nav epub:type=\"toc\"><ol><li><a href=\"text/b%20two.xhtml\">The  First\n Call</a><ol>"
    "<li><a href=\"text/b%20two.xhtml#s2\">A part</a></li></ol></li>"
    "<li><a href=\"text/a.xhtml#top\">Second</a></li></ol></nav></body></html>";

// The labels differ from those in the navigation document, so a title shows which of the two it
// was taken from. It lists nothing for c.xhtml either.
const std::string kNcx =
    "<?xml version=\"1.0\"?><ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\"><navMap>"
    "<navPoint id=\"p1\"><navLabel><text>From the NCX</text></navLabel><content src=\"text/b%20two.xhtml\"/>"
    "</navPoint><navPoint id=\"p2\"><navLabel><text>Also NCX</text></navLabel><content src=\"text/a.xhtml\"/>"
    "</navPoint></navMap></ncx>";

// The head carries a title and a style sheet in every test page. Neither appears in an expected
// text, so each comparison also checks that the head is left out.
std::string page(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><head>"
           "<title>T</title><style>p { color: red }</style></head><body>" +
           body + "</body></html>";
}

// Builds a new list on each call, so a test can spoil its copy without touching another's. The
// mimetype entry stays first, where the EPUB container format wants it.
std::vector<zipmaker::Entry> good_entries(bool epub3) {
    std::vector<zipmaker::Entry> e = {
        {"mimetype", "application/epub+zip", false},
        {"META-INF/container.xml", kContainer},
        {"OEBPS/content.opf", opf(epub3)},
        {"OEBPS/toc.ncx", kNcx},
        {"OEBPS/text/a.xhtml", page("<h1>Second</h1><p>Bee.</p>")},
        {"OEBPS/text/b two.xhtml", page("<h1>One</h1><p>Ay.</p>")},
        {"OEBPS/text/c.xhtml", page("<p>  Untitled   start\nhere.</p><p>More.</p>")},
    };
    // The NCX is in the archive either way, so an EPUB 3 book has both sources and must prefer
    // this one. Without this entry the manifest still lists nav.xhtml, and the EPUB 2 book must
    // read all the same.
    if (epub3) e.push_back({"OEBPS/nav.xhtml", kNav});
    return e;
}

// EXPECT_TRUE is used because gtest's ASSERT macros need a function returning void. After a failed
// conversion the caller's comparison still runs, on whatever text was produced.
std::string text_of(const std::string& xhtml) {
    std::string out, message;
    EXPECT_TRUE(epub::xhtml_to_text(xhtml, out, "doc", message)) << message;
    return out;
}

// The message an archive of these entries gives, or "" when it reads.
std::string failure(const std::vector<zipmaker::Entry>& entries) {
    // Goes through the same stages as reading a book, in order: the ZIP directory, the package,
    // then each chapter. The first stage that fails gives the message, so a case sees its own
    // message only if everything before it still reads.
    zip::Archive archive;
    std::string message;
    if (!archive.open_bytes(std::make_shared<const std::string>(zipmaker::archive(entries)), message))
        return message;
    epub::Package package;
    if (!epub::read_package(archive, package, message)) return message;
    // Turning each chapter into text is what reaches damage confined to one of them. The cases
    // spoil a.xhtml, second in the spine, so the chapter before it has to read cleanly first.
    for (const auto& item : package.spine) {
        std::string text;
        if (!epub::document_text(archive, item.path, text, message)) return message;
    }
    return "";
}

// The pointer goes into the vector itself, so it holds only until an entry is added. The name must
// match one from good_entries exactly: the cases use the result without testing it for null.
zipmaker::Entry* entry(std::vector<zipmaker::Entry>& e, const std::string& name) {
    for (zipmaker::Entry& x : e)
        if (x.name == name) return &x;
    return nullptr;
}

}  // namespace

TEST(Epub, Epub3BookFromItsFile) {
    book::Folder dir;
    dir.write("harbour.epub", zipmaker::archive(good_entries(true)));
    Book book;
    std::string message;
    ASSERT_TRUE(epub::read_epub(dir.path(), "harbour.epub", book, message)) << message;
    // The creator becomes a "by" line, set off from the title by an empty one.
    EXPECT_EQ(book.title_lines, (std::vector<std::string>{"The Harbour Book", "", "by Ann Example"}));
    ASSERT_EQ(book.chapters.size(), 3u);
    // Spine order; titles from the nav's toc (not its landmarks), the
    // untitled chapter by its first line.
    EXPECT_EQ(book.chapters[0].title, "The First Call");
    EXPECT_EQ(book.chapters[1].title, "Second");
    // Neither contents list names this chapter, so the title comes from its first paragraph with
    // the white space collapsed; "More." is not part of it.
    EXPECT_EQ(book.chapters[2].title, "Untitled start here.");
    // The source is the archive path, with the package's folder put in front and `%20` turned into
    // a space.
    EXPECT_EQ(book.chapters[0].source.file, "OEBPS/text/b two.xhtml");
    ChapterText t;
    ASSERT_TRUE(t.open(book, 0, message)) << message;
    // The buffer is exactly as long as the chapter says it is, so one read from offset 0 has to
    // return the whole of it: nine bytes here.
    std::string bytes(static_cast<std::size_t>(t.size()), '\0');
    int error = 0;
    EXPECT_EQ(t.read_at(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), 0, &error),
              static_cast<long long>(bytes.size()));
    EXPECT_EQ(bytes, "One\n\nAy.\n");
}

TEST(Epub, Epub2TitlesFromTheNcx) {
    zip::Archive archive;
    std::string message;
    ASSERT_TRUE(archive.open_bytes(std::make_shared<const std::string>(zipmaker::archive(good_entries(false))),
                                   message));
    epub::Package package;
    ASSERT_TRUE(epub::read_package(archive, package, message)) << message;
    ASSERT_EQ(package.spine.size(), 3u);
    EXPECT_EQ(package.spine[0].title, "From the NCX");
    EXPECT_EQ(package.spine[1].title, "Also NCX");
    // The package alone leaves an unlisted chapter without a title. Taking the first line instead
    // happens later, in read_epub, as the EPUB 3 test shows.
    EXPECT_EQ(package.spine[2].title, "");
}

TEST(Epub, XhtmlAsText) {
    struct Case {
        const char* name;
        std::string body;
        std::string text;
    };
    // Blocks are parted by one empty line however deeply they nest, list items by a single line
    // end. Each `<br/>` gives one line end, so two in a row make an empty line. White space
    // collapses except inside `pre`, and an image leaves its alt text in brackets, or nothing when
    // it has none.
    const Case cases[] = {
        {"paragraphs and headings", "<h2>Title\n here</h2><p>One   two\nthree.</p><p>Four.</p>",
         "Title here\n\nOne two three.\n\nFour.\n"},
        {"lists", "<p>Before</p><ul><li>apple</li><li> pear <b>tree</b></li></ul><p>After</p>",
         "Before\n\n\u2022 apple\n\u2022 pear tree\n\nAfter\n"},
        {"line breaks", "<p>Roses red,<br/>violets blue.<br/><br/>End.</p>", "Roses red,\nviolets blue.\n\nEnd.\n"},
        {"entities and references", "<p>&#8220;Fish&#x201D; &amp; chips &lt;3</p>", "\u201cFish\u201d & chips <3\n"},
        {"scripts dropped", "<p>Seen</p><script>var x = 1;</script><p>too</p>", "Seen\n\ntoo\n"},
        {"images", "<p>A <img src=\"a.png\" alt=\" light\n house \"/> and <img src=\"b.png\"/>.</p>",
         "A [light house] and .\n"},
        {"preformatted", "<pre>  a  b\n c</pre>", "  a  b\n c\n"},
        {"nested blocks", "<div><div><p>Deep</p></div></div><blockquote>Quote</blockquote>", "Deep\n\nQuote\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(text_of(page(c.body)), c.text) << c.name;

    // HTML's named entities: with the XHTML document type (undeclared, not
    // read) and with none at all.
    const std::string dtd =
        "<?xml version=\"1.0\"?><!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\" "
        "\"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd\"><html xmlns=\"http://www.w3.org/1999/xhtml\"><body>"
        "<p>a&nbsp;b&mdash;c&eacute;&bogus;</p></body></html>";
    // The no-break space stays as it is instead of collapsing like ordinary white space, and an
    // unknown name is kept as typed rather than failing the chapter.
    EXPECT_EQ(text_of(dtd), "a\u00a0b\u2014c\u00e9&bogus;\n");
    EXPECT_EQ(text_of("<html><body><p>x&hellip;&rsquo;</p></body></html>"), "x\u2026\u2019\n");
}

TEST(Epub, HostileArchivesGiveMessages) {
    struct Case {
        const char* name;
        std::function<void(std::vector<zipmaker::Entry>&)> spoil;
        const char* message;
    };
    // `b` would expand to only 100 letters, so a limit on size would not stop it: declaring an
    // entity is enough to be refused.
    const std::string laughs = "<?xml version=\"1.0\"?><!DOCTYPE p [<!ENTITY a \"aaaaaaaaaa\">"
                               "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]><p>&b;</p>";
    const std::string external = "<?xml version=\"1.0\"?><!DOCTYPE p [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
                                 "<p>&x;</p>";
    // With html and body around them the 300 divs reach a depth of 302, past the limit of 256.
    // They are never closed, so the depth has to be caught while parsing, before the unmatched
    // tags give a different message.
    std::string deep;
    for (int i = 0; i < 300; ++i) deep += "<div>";
    const Case cases[] = {
        {"locked by encryption.xml",
         [](auto& e) {
             e.push_back({"META-INF/encryption.xml",
                          "<encryption xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">"
                          "<EncryptedData xmlns=\"http://www.w3.org/2001/04/xmlenc#\"><EncryptionMethod "
                          "Algorithm=\"http://www.w3.org/2001/04/xmlenc#aes128-cbc\"/></EncryptedData></encryption>"});
         },
         "the book is locked (DRM): it cannot be read"},
        {"locked by rights.xml", [](auto& e) { e.push_back({"META-INF/rights.xml", "<rights/>"}); },
         "the book is locked (DRM): it cannot be read"},
        {"an entry encrypted", [](auto& e) { entry(e, "OEBPS/text/a.xhtml")->encrypted = true; },
         "'OEBPS/text/a.xhtml' is encrypted"},
        {"a bomb: more than the limit said",
         [](auto& e) { entry(e, "OEBPS/text/a.xhtml")->said_size = 100ll << 20; },
         "'OEBPS/text/a.xhtml' unpacks to more than 64 MB"},
        {"a bomb: more than it says",
         [](auto& e) {
             // Two megabytes is far below the 64 MB limit, so only comparing with the stated 1000
             // bytes can catch this. The case before is the reverse: a few bytes that claim 100
             // MB, refused on the claim.
             zipmaker::Entry* a = entry(e, "OEBPS/text/a.xhtml");
             a->data = page(std::string(2 << 20, 'x'));
             a->said_size = 1000;
         },
         "'OEBPS/text/a.xhtml' unpacks to more than it says (1000 bytes)"},
        {"a check sum that differs", [](auto& e) { entry(e, "OEBPS/text/a.xhtml")->bad_crc = true; },
         "'OEBPS/text/a.xhtml' is damaged (its check sum differs)"},
        {"a local header of another name", [](auto& e) { entry(e, "OEBPS/text/a.xhtml")->local_name = "evil.exe"; },
         "'OEBPS/text/a.xhtml' is not what the ZIP directory says it is"},
        {"a chapter that is no XML", [](auto& e) { entry(e, "OEBPS/text/a.xhtml")->data = "\x89PNG\r\n"; },
         "'OEBPS/text/a.xhtml' is not well-formed XML (not well-formed (invalid token) at line 1)"},
        {"no container", [](auto& e) { entry(e, "META-INF/container.xml")->name = "META-INF/other.xml"; },
         "it is not an EPUB (it has no META-INF/container.xml)"},
        {"a missing package file", [](auto& e) { entry(e, "OEBPS/content.opf")->name = "OEBPS/x.opf"; },
         "the book has no 'OEBPS/content.opf'"},
        {"a broken package file", [](auto& e) { entry(e, "OEBPS/content.opf")->data = "<package><spine>"; },
         "'OEBPS/content.opf' is not well-formed XML (no element found at line 1)"},
        {"a wrong mimetype", [](auto& e) { entry(e, "mimetype")->data = "application/zip"; },
         "it is a ZIP archive but not an EPUB (its mimetype is not application/epub+zip)"},
        {"entities declared", [&](auto& e) { entry(e, "OEBPS/text/a.xhtml")->data = laughs; },
         "'OEBPS/text/a.xhtml' declares entities of its own, which vermo does not read"},
        {"an external entity", [&](auto& e) { entry(e, "META-INF/container.xml")->data = external; },
         "'META-INF/container.xml' declares entities of its own, which vermo does not read"},
        {"deep nesting", [&](auto& e) { entry(e, "OEBPS/text/a.xhtml")->data = page(deep); },
         "'OEBPS/text/a.xhtml' is nested more than 256 deep"},
    };
    for (const Case& c : cases) {
        // Every case starts again from a book that reads, so its message can come only from the
        // one change made to it.
        std::vector<zipmaker::Entry> e = good_entries(true);
        c.spoil(e);
        EXPECT_EQ(failure(e), c.message) << c.name;
    }
    // Fonts obfuscated, as shops do, lock nothing.
    std::vector<zipmaker::Entry> fonts = good_entries(true);
    // Having an encryption.xml is therefore not enough to count as locked; what it lists decides.
    fonts.push_back({"META-INF/encryption.xml",
                     "<encryption><EncryptedData><EncryptionMethod Algorithm=\"http://www.idpf.org/2008/embedding\"/>"
                     "</EncryptedData></encryption>"});
    EXPECT_EQ(failure(fonts), "");

    // Not a ZIP at all, and one cut short.
    zip::Archive archive;
    std::string message;
    EXPECT_FALSE(archive.open_bytes(std::make_shared<const std::string>("Chapter 1\n\nText.\n"), message));
    EXPECT_EQ(message, "it is not an EPUB (no ZIP archive)");
    const std::string whole = zipmaker::archive(good_entries(true));
    // A ZIP's directory is at its end, so the first half has entries but no directory, and gets
    // the same message as plain text.
    EXPECT_FALSE(archive.open_bytes(std::make_shared<const std::string>(whole.substr(0, whole.size() / 2)), message));
    EXPECT_EQ(message, "it is not an EPUB (no ZIP archive)");

    book::Folder dir;
    dir.write("book.epub", "not a zip");
    Book book;
    EXPECT_FALSE(epub::read_epub(dir.path(), "book.epub", book, message));
    // read_epub puts the file's name in front of the message that the archive gave.
    EXPECT_EQ(message, "cannot read the EPUB 'book.epub': it is not an EPUB (no ZIP archive)");
}
