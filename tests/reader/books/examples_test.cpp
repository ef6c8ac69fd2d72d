// The example books of examples/ open as the books they are meant to be.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "reader/books/book.h"
#include "reader/books/epub_book.h"
#include "reader/books/text_book.h"

using namespace vermo::books;

namespace {

// SOURCE_DIR names the root of the source tree. When it is unset the path becomes "./examples", so
// the test then has to be started from that root.
std::string examples() {
    const char* src = std::getenv("SOURCE_DIR");
    return std::string(src ? src : ".") + "/examples";
}

std::vector<std::string> titles(const Book& b) {
    std::vector<std::string> out;
    for (const Chapter& c : b.chapters) out.push_back(c.title);
    return out;
}

}  // namespace

// The same Book goes through all three reads, so each read must replace the title lines and
// chapters of the one before. ASSERT_TRUE ends the test at a failed read, so the old contents are
// not compared.
TEST(ExampleBooks, TextFilesAndTheEpub) {
    Book book;
    std::string message;
    ASSERT_TRUE(read_text_file(examples() + "/texts", "lamplighter.txt", book, message)) << message;
    EXPECT_EQ(book.title_lines, (std::vector<std::string>{"The Lamplighter's Year", "", "by Agnes Marlowe"}));
    EXPECT_EQ(titles(book), (std::vector<std::string>{"The Lamplighter's Year, a tale in four seasons",
                                                      "CHAPTER I. The Ladder", "CHAPTER II. Fog on the River",
                                                      "CHAPTER III. The Long Night", "CHAPTER IV. Morning"}));
    ASSERT_TRUE(read_text_file(examples() + "/texts", "letters.txt", book, message)) << message;
    EXPECT_EQ(titles(book),
              (std::vector<std::string>{"Letters from the Lighthouse", "Letter 1", "Letter 2", "Letter 3"}));

    ASSERT_TRUE(epub::read_epub(examples(), "harbour.epub", book, message)) << message;
    EXPECT_EQ(book.title_lines, (std::vector<std::string>{"The Harbour Master's Log", "", "by Edwin Carraway"}));
    // The first chapter title is expected with the curly apostrophe U+2019, while the title line
    // above has the plain ASCII one.
    EXPECT_EQ(titles(book), (std::vector<std::string>{"The Harbour Master\u2019s Log", "Spring: the boats come back",
                                                      "Summer: a visitor", "Winter: the long watch"}));
}
