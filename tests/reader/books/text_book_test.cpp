// Books of plain text: the heading forms, a real-looking book's chapters
// and title box, a pipe's text, and a folder of chapter files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "reader/books/book.h"
#include "reader/books/text_book.h"
#include "tests/support/temp_folder.h"

using namespace vermo::books;

namespace {

// Opens chapter k and returns its bytes from offset 0, at most 1 MiB of them. A failed open is
// recorded without stopping the caller, and a read that gives nothing or an error yields an empty
// string.
std::string chapter_text(const Book& book, std::size_t k) {
    ChapterText t;
    std::string message;
    EXPECT_TRUE(t.open(book, k, message)) << message;
    std::string out(static_cast<std::size_t>(std::min<std::uint64_t>(t.size(), 1 << 20)), '\0');
    int error = 0;
    // One call has to deliver the whole chapter: a shorter count cuts the string below and shows
    // up as a mismatch in the caller.
    const long long n = t.read_at(reinterpret_cast<unsigned char*>(out.data()), out.size(), 0, &error);
    out.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return out;
}

std::vector<std::string> titles(const Book& b) {
    std::vector<std::string> out;
    for (const Chapter& c : b.chapters) out.push_back(c.title);
    return out;
}

}  // namespace

// Many of the refused lines sit right beside an accepted one. "iv" counts after "Chapter" but not
// alone, "12" is a numeral but "12345" is not, six hashes would be a level but seven are not, and
// "IIII" and "IC" are not well-formed Roman numbers.
TEST(Headings, FormsAndNonHeadings) {
    struct Case {
        const char* line;
        HeadingForm form;
    };
    const Case cases[] = {
        {"CHAPTER I.", HeadingForm::keyword},
        {"Chapter 12", HeadingForm::keyword},
        {"CHAPTER THE FIRST", HeadingForm::keyword},
        {"BOOK II", HeadingForm::keyword},
        {"PART ONE", HeadingForm::keyword},
        {"Letter 4", HeadingForm::keyword},
        {"Chapter Twenty-One", HeadingForm::keyword},
        {"BOOK FIRST", HeadingForm::keyword},
        {"Chapter iv", HeadingForm::keyword},
        {"CHAPTER I. THE PERIOD", HeadingForm::keyword},
        {"Chapter 3: Home Again", HeadingForm::keyword},
        {"   CHAPTER XIV.   ", HeadingForm::keyword},
        {"XLII", HeadingForm::numeral},
        {"IV.", HeadingForm::numeral},
        {"12", HeadingForm::numeral},
        {"# The Start", HeadingForm::markdown},
        {"### Notes ###", HeadingForm::markdown},
        // Not headings.
        {"Part one of the plan was done.", HeadingForm::none},
        {"Chapters are long.", HeadingForm::none},
        {"Chapter", HeadingForm::none},
        {"Chapter IIII", HeadingForm::none},
        {"IC", HeadingForm::none},
        {"iv", HeadingForm::none},
        {"12345", HeadingForm::none},
        {"#hashtag", HeadingForm::none},
        {"####### seven", HeadingForm::none},
        {"Booker prize", HeadingForm::none},
        {"I am here.", HeadingForm::none},
        {"Book 1 xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx",
         HeadingForm::none},
    };
    for (const Case& c : cases) EXPECT_EQ(heading_line(c.line).form, c.form) << c.line;
    // The title loses the closing hashes and the blanks as well as the opening marks.
    EXPECT_EQ(heading_line("## Notes ##").title, "Notes");
}

// A book as public-domain files are: a header naming title and author, a
// contents list, chapters with their titles on the line after the heading,
// one with none, and an end.
TEST(TextBook, FindsTheChaptersOfARealLookingBook) {
    // The contents list holds lines that look like headings but stand directly under other text,
    // without a blank line before them. They must stay in the front, or the book would gain two
    // false chapters.
    const std::string front = "The Project Gutenberg eBook of The Lamplighter's Year, by Agnes Marlowe\r\n\r\n"
                              "Title: The Lamplighter's Year\r\nAuthor: Agnes Marlowe\r\n\r\n"
                              "CONTENTS\r\n CHAPTER I.  The Ladder\r\n CHAPTER II. Fog\r\n\r\n\r\n";
    // The line right under the heading becomes part of the title: "CHAPTER I." and "The Ladder"
    // give "CHAPTER I. The Ladder".
    const std::string ch1 = "CHAPTER I.\r\nThe Ladder\r\n\r\nEvery evening at five, Tobias\r\ncarried his ladder.\r\n\r\n";
    // Here a blank line follows the heading, so the title stays "CHAPTER II." and the text below
    // is not drawn into it. The indent of the heading is dropped from the title but kept in the
    // chapter's bytes.
    const std::string ch2 = "   CHAPTER II.\r\n\r\nFog came up\r\nfrom the river.\r\n\r\n\r\n";
    const std::string ch3 = "Chapter Three: The Long Night\r\n\r\nSixteen hours.\r\n\r\n";
    const std::string ch4 = "CHAPTER THE LAST\r\n\r\nMorning.\r\n\r\nTHE END\r\n";
    book::Folder dir;
    dir.write("lamp.txt", front + ch1 + ch2 + ch3 + ch4);
    Book book;
    std::string message;
    ASSERT_TRUE(read_text_file(dir.path(), "lamp.txt", book, message)) << message;
    EXPECT_EQ(book.title_lines, (std::vector<std::string>{"The Lamplighter's Year", "", "by Agnes Marlowe"}));
    EXPECT_EQ(titles(book),
              // The front's first line, cut to the menu's 68 characters.
              (std::vector<std::string>{"The Project Gutenberg eBook of The Lamplighter's Year, by Agnes Marl",
                                        "CHAPTER I. The Ladder", "CHAPTER II.", "Chapter Three: The Long Night",
                                        "CHAPTER THE LAST"}));
    // Ranges of the file: together they are the whole of it.
    EXPECT_EQ(chapter_text(book, 0), front);
    // The comparison is byte for byte, with CR LF and trailing blank lines, so a chapter must run
    // from the start of its heading's line up to the start of the next one's.
    EXPECT_EQ(chapter_text(book, 1), ch1);
    EXPECT_EQ(chapter_text(book, 2), ch2);
    EXPECT_EQ(chapter_text(book, 4), ch4);
    EXPECT_EQ(book.chapters[1].source.kind, ChapterSource::Kind::file_range);
}

// Each case is a whole small text and the chapter titles it must give. Blank lines matter
// throughout: a keyword heading directly under text starts no chapter, and a front of nothing but
// blank lines makes none.
TEST(TextBook, NumeralsMarkdownLettersAndEmptyHeadings) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> titles;
    };
    const Case cases[] = {
        {"roman numerals alone", "I\n\nOne.\n\nII.\n\nTwo.\n\nIII\n\nThree.\n", {"I", "II.", "III"}},
        {"markdown", "# Notes\n\nSome.\n\n## More notes\nMore.\n", {"Notes", "More notes"}},
        {"letters after a front", "Letters Home\n\nby H. D.\n\n\nLetter 1\n\nDear M.\n\nLetter 2\n\nDear M. again.\n",
         {"Letters Home", "Letter 1", "Letter 2"}},
        // BOOK right above CHAPTER: the chapter begins at BOOK; a contents
        // list set out with blank lines joins the first chapter.
        {"a book heading above a chapter", "BOOK I\n\nCHAPTER I\n\nText.\n\nCHAPTER II\n\nMore.\n",
         {"CHAPTER I", "CHAPTER II"}},
        {"no headings", "Just some text\nin two lines.\n", {"Just some text"}},
        {"blank front is no chapter", "\n\n\nCHAPTER 1\n\nText.\n", {"CHAPTER 1"}},
        {"a heading inside a paragraph is none", "Text before\nCHAPTER 1\nand after.\n", {"Text before"}},
        {"a last heading with nothing after it", "CHAPTER 1\n\nText.\n\nCHAPTER 2\n\n\n", {"CHAPTER 1"}},
        {"ctrl-z ends the text", "CHAPTER 1\n\nText.\n\x1a\nCHAPTER 2\n\nHidden.\n", {"CHAPTER 1"}},
    };
    // These texts come from memory through book_from_text, not from a file; the shared pointer
    // lets the book hold on to the text.
    for (const Case& c : cases) {
        const Book book = book_from_text(std::make_shared<const std::string>(c.text), "pipe");
        EXPECT_EQ(titles(book), c.titles) << c.name;
    }
    // The first chapter of the BOOK case holds the BOOK heading.
    const Book book = book_from_text(std::make_shared<const std::string>(cases[3].text), "pipe");
    // The title comes from the CHAPTER line, yet the range starts at the BOOK line above it, so no
    // text is lost between chapters.
    EXPECT_EQ(chapter_text(book, 0), "BOOK I\n\nCHAPTER I\n\nText.\n\n");
}

// The text is read in blocks of 64 KB: a heading, and a CR LF, cut by a
// block's end are whole.
TEST(TextBook, LinesAcrossBlocks) {
    constexpr std::size_t kBlock = 64 * 1024;
    // The second heading starts at kBlock - cut + 2. With 4 the block ends after "CH"; with 10 it
    // ends before the digit; with 11 it ends right after the heading, so CR LF opens the next
    // block; with 12 it ends between CR and LF.
    for (std::size_t cut : {std::size_t{4}, std::size_t{10}, std::size_t{11}, std::size_t{12}}) {
        std::string text = "CHAPTER 1\r\n\r\n";
        while (text.size() < kBlock - cut - 2) text += "words\r\n";
        // The loop adds seven bytes at a time and may overshoot by up to six, so the text is
        // trimmed to the exact length. With the CR LF added next it is kBlock - cut bytes long.
        text.resize(kBlock - cut - 2, 'x');
        text += "\r\n";
        // This is the offset of the blank line before the second heading. The chapter itself
        // begins two bytes later, after that line's CR LF.
        const std::size_t second = text.size();
        text += "\r\nCHAPTER 2\r\n\r\nEnd.\r\n";
        const Book book = book_from_text(std::make_shared<const std::string>(text), "x");
        ASSERT_EQ(titles(book), (std::vector<std::string>{"CHAPTER 1", "CHAPTER 2"})) << cut;
        EXPECT_EQ(book.chapters[1].source.begin, second + 2) << cut;
        EXPECT_EQ(book.chapters[1].source.end, text.size()) << cut;
    }
}

// The cases cover the sources of the box in turn: "Title:" and "Author:" lines, a title with a BY
// line, a short first line alone, and the given name when the first line is too long to be a
// title.
TEST(TextBook, TitleBoxFromTheTextOrItsName) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    // The title is broken between words: "A Very Long Title That Goes On Far" is 34 characters,
    // and "Past" goes to the second line.
    const std::string long_title = "Title: A Very Long Title That Goes On Far Past The Width Of The Box\n";
    const Case cases[] = {
        {"Title: Emma\nAuthor: Jane Austen\n\nText.\n", {"Emma", "", "by Jane Austen"}},
        {"EMMA\n\nBY JANE AUSTEN\n\nText.\n", {"EMMA", "", "by JANE AUSTEN"}},
        {"Short Title\n\nText.\n", {"Short Title"}},
        {"It was a dark and stormy night, and the rain fell in torrents, except at occasional intervals.\n",
         {"notes.txt"}},
        {long_title, {"A Very Long Title That Goes On Far", "Past The Width Of The Box"}},
    };
    for (const Case& c : cases) {
        const Book book = book_from_text(std::make_shared<const std::string>(c.text), "notes.txt");
        EXPECT_EQ(book.title_lines, c.lines) << c.text;
    }
}

// The title has 11 ASCII characters and 70 of two bytes each. Cut to 68 characters it keeps 57 of
// the latter, which makes 11 + 57 * 2 = 125 bytes; a cut by bytes would keep fewer characters or
// split one.
TEST(TextBook, Utf8TitlesAreCutByCharacters) {
    std::string title = "CHAPTER 1. ";
    for (int i = 0; i < 70; ++i) title += "\xc3\xa9";   // é
    const Book book = book_from_text(std::make_shared<const std::string>(title + "\n\nText.\n"), "x");
    ASSERT_EQ(book.chapters.size(), 1u);
    EXPECT_EQ(book.encoding, con::TextEncoding::utf8);
    EXPECT_EQ(title_chars(book.chapters[0].title, con::TextEncoding::utf8), kChapterTitleWidth);
    EXPECT_EQ(book.chapters[0].title.size(), 11 + (kChapterTitleWidth - 11) * 2);
}

TEST(TextBook, MissingFileIsAMessage) {
    book::Folder dir;
    Book book;
    std::string message;
    EXPECT_FALSE(read_text_file(dir.path(), "none.txt", book, message));
    EXPECT_EQ(message, "cannot open 'none.txt'");
}

// The list is in the expected order and each neighbouring pair is compared both ways. Case does
// not count, and digits compare as numbers: 010 equals 10, so "chapter10.txt" and
// "chapter010b.txt" are decided by '.' before 'b', and both come before 11.
TEST(NaturalOrder, DigitsByValue) {
    const char* sorted[] = {"1.txt", "Chapter2.txt", "chapter2a.txt", "chapter10.txt", "chapter010b.txt",
                            "chapter11.txt", "epilogue.txt"};
    for (std::size_t i = 0; i + 1 < std::size(sorted); ++i) {
        EXPECT_TRUE(natural_less(sorted[i], sorted[i + 1])) << sorted[i] << " < " << sorted[i + 1];
        EXPECT_FALSE(natural_less(sorted[i + 1], sorted[i])) << sorted[i + 1] << " !< " << sorted[i];
    }
    // A name is not less than itself, which std::sort requires of its comparison.
    EXPECT_FALSE(natural_less("a", "a"));
}

// The files are written out of order on purpose, among others that must not become chapters: a
// hidden file, a picture, a .txt with a zero byte, and a directory named like a text file.
TEST(TextFolder, ChaptersInNaturalOrderTitledByFirstLines) {
    book::Folder dir;
    dir.write("chapter10.txt", "\n\n  The Tenth  \nText.\n");
    dir.write("chapter2.txt", "The Second\n");
    // The byte order mark must not appear in the title, whereas the "# " stays, as a folder's
    // titles are the first lines as they stand.
    dir.write("chapter1.md", "\xef\xbb\xbf# Caf\xc3\xa9 First\n");
    // An empty file is still a chapter, and having no first line it is titled by its file name.
    dir.write("empty.txt", "");
    dir.write(".hidden.txt", "Hidden\n");
    dir.write("cover.jpg", "\xff\xd8\xff");
    // The length is given because a string made from the literal alone would end at the zero byte.
    dir.write("data.txt", std::string("bin\0ary", 7));
    std::filesystem::create_directory(dir.path() + "/sub.txt");
    Book book;
    std::string message;
    ASSERT_TRUE(read_text_folder(dir.path(), book, message)) << message;
    EXPECT_EQ(titles(book), (std::vector<std::string>{"# Caf\xc3\xa9 First", "The Second", "The Tenth", "empty.txt"}));
    // The encoding is held per chapter: the marked UTF-8 file and the plain ASCII one, taken as
    // cp437, stand in the same book.
    EXPECT_EQ(book.chapters[0].encoding, con::TextEncoding::utf8);
    EXPECT_EQ(book.chapters[1].encoding, con::TextEncoding::cp437);
    EXPECT_EQ(chapter_text(book, 1), "The Second\n");
    // The title box of a folder book shows the last part of its path.
    const std::string folder = dir.path().substr(dir.path().rfind('/') + 1);
    EXPECT_EQ(book.title_lines, std::vector<std::string>{folder});

    book::Folder none;
    none.write("picture.png", "x");
    EXPECT_FALSE(read_text_folder(none.path(), book, message));
    EXPECT_NE(message.find("holds no BOOK.CFG and no text file"), std::string::npos) << message;
}
