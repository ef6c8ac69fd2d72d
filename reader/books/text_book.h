#pragma once
// Books of plain text: one file whose chapters are found from its headings,
// the same from a text held in memory (a pipe's), and a folder of text
// files, one chapter each.
//
// A heading is a line (blanks around it aside, at most 80 bytes) of one of
// these forms, with a blank line (or the text's start) before it and a
// blank line (or the text's end) after it:
//   - a word CHAPTER, BOOK, PART, LETTER or VOLUME (any letter case) and a
//     number: arabic ("Chapter 12"), roman ("CHAPTER IV.", "Book ii"), in
//     words ("PART ONE", "Chapter Twenty-One") or an ordinal, with or without
//     "the" ("CHAPTER THE FIRST", "BOOK FIRST"); after the number the line
//     ends, or goes on after punctuation or with a capital ("CHAPTER I. THE
//     START", "Chapter 3: Home", "Letter 4 To Mrs. Saville");
//   - a roman numeral in capitals or an arabic number of up to four digits,
//     alone on its line, a full stop after it allowed ("IV", "12.");
//   - a Markdown heading: one to six '#', a blank, the heading's text (a
//     blank line after it is not needed).
// A heading of the first two forms may have its title on the line right
// after it ("CHAPTER I." then "Down the Hole", then a blank line): the
// chapter's title is then both.  The text before the first heading is a
// chapter of its own when it holds more than blank lines, titled by its
// first line; a text with no heading is one chapter.  A heading followed by
// nothing but blank lines up to the next (a contents list set out with
// blank lines, a BOOK heading right above a CHAPTER one) starts the
// chapter of the next heading.
//
// The title box: a "Title:" and an "Author:" line among the first lines (as
// public-domain files carry them); else a first line of up to 60 characters
// that is no heading, with an author on a "by ..." line among the next
// three; else the file's name.
#include <memory>
#include <string>
#include <string_view>

#include "reader/books/book.h"

namespace vermo::books {

// What a (trimmed) line is as a heading, and the title it gives.
enum class HeadingForm { none, keyword, numeral, markdown };
struct HeadingLine {
    HeadingForm form = HeadingForm::none;
    std::string_view title;   // the line itself, or a Markdown heading's text
};
HeadingLine heading_line(std::string_view line);

// `name` in `dir` as a book: false with a message when it cannot be read.
bool read_text_file(const std::string& dir, const std::string& name, Book& book, std::string& message);
// A text held in memory (a pipe's) as a book; `name` titles it when it
// names itself nowhere.
Book book_from_text(std::shared_ptr<const std::string> text, std::string_view name);
// A folder without BOOK.CFG: each text file (a name ending in .txt, .text,
// .md or .markdown, or with no extension; hidden files left out) a chapter
// in natural name order, titled by its first non-blank line (else its name).
// False with a message when the folder cannot be read or holds no text file.
bool read_text_folder(const std::string& dir, Book& book, std::string& message);

}  // namespace vermo::books
