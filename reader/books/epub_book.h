#pragma once
// EPUB books (2 and 3): the ZIP archive's META-INF/container.xml names the
// package (OPF) file; its metadata give the title box (title and author),
// its spine the chapters in reading order, and the table of contents (the
// EPUB 3 navigation document, else the EPUB 2 NCX) their titles.  A
// chapter without an entry there is titled by its first line of text.
// Each chapter's XHTML becomes text when it is opened (xhtml_to_text).
// A locked book (encryption.xml that encrypts more than fonts, or
// rights.xml), a missing or broken package file, an entry that is damaged,
// too large or not what it says: each gives a message and no book.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "reader/books/book.h"
#include "reader/books/zip_archive.h"

namespace vermo::books::epub {

struct Package {
    std::string title, author;
    struct Item {
        std::string path;    // the document's entry in the archive
        std::string title;   // from the table of contents, or empty
    };
    std::vector<Item> spine;
};

// The package of an open archive.
bool read_package(zip::Archive& archive, Package& package, std::string& message);
// An entry of the archive, as text.
bool document_text(zip::Archive& archive, const std::string& path, std::string& out, std::string& message);

// `name` in `dir` as a book: chapters are EPUB documents of it.
bool read_epub(const std::string& dir, const std::string& name, Book& book, std::string& message);
// The text of the document `path` of the EPUB `name` in `dir`.
bool document_text(const std::string& dir, const std::string& name, const std::string& path, std::string& out,
                   std::string& message);

// XHTML as the reader's text (UTF-8): a paragraph, a heading or a list item
// is one line (a list item begun by a bullet), blocks are parted by a blank
// line, <br> ends a line, scripts and styles are left out, an image is its
// alt text in brackets, blanks are folded into one (but in <pre>).
bool xhtml_to_text(std::string_view xhtml, std::string& out, const std::string& what, std::string& message);

}  // namespace vermo::books::epub
