#pragma once
// The book model: whatever the reader is handed (a single text file, a
// folder of text files, an EPUB, a pipe's text) becomes this, so the menu
// and the viewer need not know which it was.
//   - title lines for the title box (up to kTitleLines, each up to
//     kTitleWidth characters);
//   - the chapters in reading order, each with its title (up to
//     kChapterTitleWidth characters) and where its text comes from: a whole
//     file of the book's folder, a byte range of one file, a byte range of a
//     text held in memory, or an EPUB document made into text when it is
//     opened.  A chapter of a large file is a range of it: nothing is copied.
// Titles are bytes in the book's encoding; a chapter's text is read as bytes
// (ChapterText) and decoded as the reader decodes any file.
// Nothing here draws or reads keys: the model knows files only.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/files.h"
#include "console/files/host_files.h"
#include "console/screen/utf8_text.h"

namespace vermo::books {

inline constexpr std::size_t kTitleLines = 5;          // rows of the title box
inline constexpr std::size_t kTitleWidth = 34;         // characters of a title line
inline constexpr std::size_t kChapterTitleWidth = 68;  // characters of a menu entry's title

struct ChapterSource {
    enum class Kind {
        file,           // the whole of `file` in the book's folder
        file_range,     // bytes [begin, end) of `file`
        text_range,     // bytes [begin, end) of `text`
        epub_document,  // the EPUB's entry `file` (a path in the archive), as text
    };
    Kind kind = Kind::file;
    std::string file;
    std::uint64_t begin = 0, end = 0;
    std::shared_ptr<const std::string> text;   // shared by every chapter of one text
};

struct Chapter {
    std::string title;
    ChapterSource source;
    con::TextEncoding encoding = con::TextEncoding::cp437;   // of its title and its text
};

struct Book {
    std::string folder;                 // where the book's files lie
    std::string archive;                // an EPUB's file name in `folder`, else empty
    con::TextEncoding encoding = con::TextEncoding::cp437;   // of the title lines
    std::vector<std::string> title_lines;
    std::vector<Chapter> chapters;
};

// A chapter's text, opened: its bytes read at offsets from 0.  size() is
// the text's length, except for a whole file, whose end is found by reading
// (size() is then UINT64_MAX).  The reader reads it as a file
// (con::InFile::open(ByteSource&)).
class ChapterText : public con::ByteSource {
public:
    ChapterText() = default;
    ~ChapterText() override;
    ChapterText(const ChapterText&) = delete;
    ChapterText& operator=(const ChapterText&) = delete;

    // Opens chapter `index` of `book`; false with a message when its file
    // does not open (or, for an EPUB, its document cannot be read).
    bool open(const Book& book, std::size_t index, std::string& message);
    void close();
    bool is_open() const { return open_; }
    std::uint64_t size() const { return end_ - begin_; }
    // Up to `n` bytes at `offset`: how many (0 at the end), or -1 with the
    // host's error number in *error.
    long long read_at(unsigned char* out, std::size_t n, std::uint64_t offset, int* error) override;
    std::uint64_t known_size() const override { return size(); }

private:
    bool open_ = false;
    con::host_files::Handle file_ = con::host_files::kNone;
    std::shared_ptr<const std::string> text_;
    std::uint64_t begin_ = 0, end_ = 0;
};

// ---- helpers the readers share ----------------------------------------------

// Names compared as people sort them: runs of digits by their value
// ("chapter2" before "chapter10"), letters ignoring A-Z case, then byte
// order to break ties.
bool natural_less(std::string_view a, std::string_view b);

// The first `chars` characters of `s` (UTF-8 characters when `encoding` says
// so, else bytes), blanks at either end dropped first.
std::string cut_title(std::string_view s, std::size_t chars, con::TextEncoding encoding);
// Characters in `s` by the same count.
std::size_t title_chars(std::string_view s, con::TextEncoding encoding);
// A text for the title box: wrapped at blanks into lines of kTitleWidth
// characters, at most `max_lines` of them.
std::vector<std::string> wrap_title(std::string_view s, std::size_t max_lines, con::TextEncoding encoding);
// The title box for a title and an author (either may be empty): the title's
// lines, then a blank line and "by AUTHOR", within kTitleLines.
std::vector<std::string> title_box(std::string_view title, std::string_view author, con::TextEncoding encoding);

// Blanks (space, tab, CR, LF, NUL) trimmed from both ends.
std::string_view trim(std::string_view s);

}  // namespace vermo::books
