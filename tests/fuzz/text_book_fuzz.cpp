// A text book: fuzzed bytes read as a one-file book (as a pipe's text).
// Its chapters must be ranges of the text, in order, each after the one
// before, the first from the text's start (after a byte-order mark) and
// the last to its end (a byte 26 ends it); titles within the menu's and the
// title box's widths.
#include <cstdint>
#include <memory>
#include <string>

#include "tests/support/fuzz_support.h"
#include "reader/books/book.h"
#include "reader/books/text_book.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vermo::books;
    auto text = std::make_shared<const std::string>(reinterpret_cast<const char*>(data), size);
    const Book book = book_from_text(text, "standard input");
    FUZZ_CHECK(!book.chapters.empty(), "no chapter");
    FUZZ_CHECK(!book.title_lines.empty() && book.title_lines.size() <= kTitleLines, "%zu title lines",
               book.title_lines.size());
    for (const std::string& l : book.title_lines)
        FUZZ_CHECK(title_chars(l, book.encoding) <= kTitleWidth, "title line \"%s\" too long",
                   fuzz::printable(l).c_str());
    const std::size_t bom = text->compare(0, 3, "\xef\xbb\xbf") == 0 ? 3 : 0;
    std::size_t end = text->find('\x1a');
    if (end == std::string::npos) end = text->size();
    std::uint64_t at = bom;
    for (const Chapter& c : book.chapters) {
        FUZZ_CHECK(c.source.kind == ChapterSource::Kind::text_range && c.source.text == text, "not a range of the text");
        FUZZ_CHECK(c.source.begin == at, "a chapter begins at %llu, not %llu",
                   static_cast<unsigned long long>(c.source.begin), static_cast<unsigned long long>(at));
        FUZZ_CHECK(c.source.end >= c.source.begin, "a chapter ends before it begins");
        FUZZ_CHECK(!c.title.empty() && title_chars(c.title, c.encoding) <= kChapterTitleWidth, "title \"%s\"",
                   fuzz::printable(c.title).c_str());
        at = c.source.end;
    }
    FUZZ_CHECK(at >= end && at <= text->size(), "the chapters end at %llu, the text at %zu",
               static_cast<unsigned long long>(at), end);
    return 0;
}
