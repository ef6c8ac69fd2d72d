/*
 * Serves a chapter's bytes through one read_at, wherever they are kept, and holds the helpers that
 * order names and fit titles. open() reduces the chapter's source to a file handle or a shared
 * text, plus a window from begin_ to end_, and read_at() then takes offsets relative to that
 * window. For titles, title_box shares out the lines, wrap_title breaks them, and title_chars and
 * cut_title measure and cut in characters.
 */
#include "reader/books/book.h"

#include <cstring>

#include "reader/books/epub_book.h"

namespace vermo::books {

ChapterText::~ChapterText() { close(); }

void ChapterText::close() {
    // Runs before every open as well as at destruction, so it may meet a reader that holds
    // nothing; going back to kNone keeps a handle from being closed twice.
    con::host_files::close(file_);
    file_ = con::host_files::kNone;
    text_.reset();
    begin_ = end_ = 0;
    open_ = false;
}

bool ChapterText::open(const Book& book, std::size_t index, std::string& message) {
    close();
    if (index >= book.chapters.size()) {
        message = "no such chapter";
        return false;
    }
    const ChapterSource& src = book.chapters[index].source;
    switch (src.kind) {
    case ChapterSource::Kind::file:
    case ChapterSource::Kind::file_range: {
        file_ = con::host_files::open_regular(book.folder, src.file);
        if (file_ == con::host_files::kNone) {
            message = "cannot open '" + src.file + "'";
            return false;
        }
        begin_ = src.kind == ChapterSource::Kind::file ? 0 : src.begin;
        // No size is looked up for a whole file: the end is put out of reach, and the file's own
        // end is left to the read.
        end_ = src.kind == ChapterSource::Kind::file ? UINT64_MAX : src.end;
        break;
    }
    case ChapterSource::Kind::text_range:
        if (!src.text) {
            message = "the chapter holds no text";
            return false;
        }
        text_ = src.text;
        // Both ends are held to the text and a reversed range becomes empty, so the subtraction in
        // read_at cannot wrap. In a text of 100 bytes, 90 to 150 becomes 90 to 100, and 120 to 150
        // becomes the empty 100 to 100.
        begin_ = src.begin < text_->size() ? src.begin : text_->size();
        end_ = src.end < text_->size() ? src.end : text_->size();
        if (end_ < begin_) end_ = begin_;
        break;
    case ChapterSource::Kind::epub_document: {
        auto made = std::make_shared<std::string>();
        // Built apart and taken over only on success, so a failure leaves the reader closed.
        if (!epub::document_text(book.folder, book.archive, src.file, *made, message)) return false;
        text_ = std::move(made);
        begin_ = 0;
        end_ = text_->size();
        break;
    }
    }
    open_ = true;
    return true;
}

long long ChapterText::read_at(unsigned char* out, std::size_t n, std::uint64_t offset, int* error) {
    if (!open_) {
        *error = 9;   // EBADF
        return -1;
    }
    // Also keeps the subtraction below from wrapping. With a window of 100 to 160, offset 50 and n
    // 32, 10 bytes are left and the read starts at 150.
    if (offset >= end_ - begin_) return 0;
    const std::uint64_t left = end_ - begin_ - offset;
    if (n > left) n = static_cast<std::size_t>(left);
    if (text_) {
        std::memcpy(out, text_->data() + begin_ + offset, n);
        return static_cast<long long>(n);
    }
    return con::host_files::read_at(file_, out, n, begin_ + offset, error);
}

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }
// NUL counts as a blank, so trim strips zero padding too.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0'; }

}  // namespace

// Digit runs compare by value and other characters by ASCII-lowered byte, so "ch2" comes before
// "ch10".
bool natural_less(std::string_view a, std::string_view b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (is_digit(a[i]) && is_digit(b[j])) {
            // Values compared by their digits without leading zeros.
            std::size_t ia = i, jb = j;
            while (ia < a.size() && a[ia] == '0') ++ia;
            while (jb < b.size() && b[jb] == '0') ++jb;
            std::size_t ea = ia, eb = jb;
            while (ea < a.size() && is_digit(a[ea])) ++ea;
            while (eb < b.size() && is_digit(b[eb])) ++eb;
            // Without leading zeros the longer run is the larger number, and runs of equal length
            // order as text. Nothing is converted to an integer, so no run is too long.
            if (ea - ia != eb - jb) return ea - ia < eb - jb;
            const int c = a.substr(ia, ea - ia).compare(b.substr(jb, eb - jb));
            if (c != 0) return c < 0;
            i = ea;
            j = eb;
            continue;
        }
        const char x = lower(a[i]), y = lower(b[j]);
        if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
        ++i;
        ++j;
    }
    // At least one name is used up, and the one with less left comes first. If both are, they
    // differ at most in case or leading zeros, as "Ch01" and "ch1" do, and the plain comparison
    // keeps different names from tying.
    if ((a.size() - i) != (b.size() - j)) return a.size() - i < b.size() - j;
    return a < b;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

std::size_t title_chars(std::string_view s, con::TextEncoding encoding) {
    if (encoding != con::TextEncoding::utf8) return s.size();
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    std::size_t chars = 0, at = 0;
    while (at < s.size()) {
        // The loop ends only because a one-character prefix of a non-empty rest is at least one
        // byte long.
        at += con::utf8_prefix_bytes(p + at, s.size() - at, 1);
        ++chars;
    }
    return chars;
}

std::string cut_title(std::string_view s, std::size_t chars, con::TextEncoding encoding) {
    s = trim(s);
    if (encoding != con::TextEncoding::utf8) return std::string(s.substr(0, chars));
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    return std::string(trim(s.substr(0, con::utf8_prefix_bytes(p, s.size(), chars))));
}

std::vector<std::string> wrap_title(std::string_view s, std::size_t max_lines, con::TextEncoding encoding) {
    std::vector<std::string> lines;
    s = trim(s);
    while (!s.empty() && lines.size() < max_lines) {
        // The last line allowed takes what fits, and the rest of the title is dropped.
        if (title_chars(s, encoding) <= kTitleWidth || lines.size() + 1 == max_lines) {
            lines.push_back(cut_title(s, kTitleWidth, encoding));
            break;
        }
        // The last blank within the width, else the width itself.
        const std::string head = cut_title(s, kTitleWidth + 1, encoding);
        std::size_t cut = head.find_last_of(' ');
        // A word wider than the line is split at the width. cut is a byte offset in head that also
        // holds in s, because s is already trimmed and head is therefore its prefix.
        if (cut == std::string::npos || cut == 0) cut = cut_title(s, kTitleWidth, encoding).size();
        lines.push_back(std::string(trim(s.substr(0, cut))));
        s = trim(s.substr(cut));
    }
    return lines;
}

std::vector<std::string> title_box(std::string_view title, std::string_view author, con::TextEncoding encoding) {
    author = trim(author);
    // An author costs two lines, the blank one and the "by" line; without a title the blank one is
    // left out.
    const std::size_t room = author.empty() ? kTitleLines : kTitleLines - 2;
    std::vector<std::string> lines = wrap_title(title, room, encoding);
    if (!author.empty()) {
        if (!lines.empty()) lines.emplace_back();
        lines.push_back(cut_title("by " + std::string(author), kTitleWidth, encoding));
    }
    return lines;
}

}  // namespace vermo::books
