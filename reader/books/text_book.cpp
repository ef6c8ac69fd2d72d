/*
 * Splits a plain text into chapters by its headings, or makes a book of a folder's text files, one
 * chapter to a file. For a single text a ReadAt callback hides whether the bytes come from a file
 * or from memory: LineScanner pulls blocks through it, scan_text slides a three-line window over
 * the lines, and chapters_of turns the resulting Scan into byte ranges that fill_book puts in the
 * Book. The scan keeps offsets and titles, not the text of the chapters. A folder is read without
 * that scan, from the first bytes of its files alone.
 */
#include "reader/books/text_book.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "reader/books/words.h"

namespace vermo::books {

namespace {

using ReadAt = std::function<long long(unsigned char*, std::size_t, std::uint64_t, int*)>;

// The lines of a text, read in blocks: where each begins and where the next
// begins, its first bytes, and whether it is blank.  Line ends are CR, CR LF
// and LF; byte 26 ends the text.
class LineScanner {
public:
    // heading_line refuses more than 80 bytes once the blanks around are off, so the rest is room
    // for an indent.
    static constexpr std::size_t kHead = 128;   // bytes kept of a line: enough for any heading

    struct Line {
        std::uint64_t begin = 0, next = 0;
        std::string head;   // the line's first kHead bytes
        bool blank = true;  // only blanks (or nothing)
        // More than kHead bytes, so head is only the line's start; scan_text takes no such line
        // for a heading or for the title under one.
        bool long_line = false;
    };

    explicit LineScanner(ReadAt read) : read_(std::move(read)), buf_(kBlock) {}

    // Nonzero after a failed read. next() then ends just as at the end of the text, so the caller
    // must ask here to tell the two apart.
    int error() const { return error_; }
    std::uint64_t position() const { return start_ + pos_; }

    // The first bytes of the text, for its encoding; the scan starts after a
    // byte-order mark.
    con::TextKind kind() {
        // Reads the first block, so this must be called once and before next(): a later call would
        // drop what is left of the current block.
        fill();
        const auto* p = buf_.data();
        std::size_t n = len_;
        // What stands after byte 26 is no part of the text and must not sway the encoding.
        const void* z = std::memchr(p, 26, n);
        if (z) n = static_cast<std::size_t>(static_cast<const unsigned char*>(z) - p);
        const con::TextKind k = con::detect_text_kind(p, n, !eof_ && !z);
        pos_ = k.bom;
        return k;
    }

    bool next(Line& line) {
        if (ended_) return false;
        if (pos_ >= len_ && !fill()) {
            ended_ = true;
            return false;
        }
        line.begin = position();
        line.head.clear();
        line.blank = true;
        line.long_line = false;
        std::size_t count = 0;
        for (;;) {
            // The text ended with no line end. At least one byte of the line was seen before this,
            // so the line still counts.
            if (pos_ >= len_ && !fill()) {
                line.next = position();
                ended_ = true;
                return true;
            }
            // The line's bytes in this block, up to its end or the block's.
            const unsigned char* p = buf_.data() + pos_;
            const unsigned char* e = buf_.data() + len_;
            const unsigned char* q = p;
            while (q < e && *q != '\n' && *q != '\r' && *q != 26) ++q;
            const std::size_t n = static_cast<std::size_t>(q - p);
            for (const unsigned char* b = p; line.blank && b < q; ++b)
                if (*b != ' ' && *b != '\t') line.blank = false;
            // The test keeps kHead - count from wrapping. With 100 bytes counted and 50 more in
            // this block, 28 are appended, count becomes 150 and long_line is set.
            if (count < kHead) line.head.append(reinterpret_cast<const char*>(p), std::min(n, kHead - count));
            if (count + n > kHead) line.long_line = true;
            count += n;
            pos_ += n;
            if (q == e) continue;   // it goes on in the next block
            const unsigned char c = *q;
            // Not stepped over, so position() stays on byte 26 and the text's end leaves it out.
            // "abc" before it is a last line; right after a line end there is no further line.
            if (c == 26) {
                line.next = position();
                ended_ = true;
                return count > 0;
            }
            ++pos_;
            // The LF of a CR LF pair may be the first byte of the next block, so that block is
            // fetched before looking; otherwise the LF would pass for a blank line of its own.
            if (c == '\r') {
                if (pos_ >= len_) fill();
                if (pos_ < len_ && buf_[pos_] == '\n') ++pos_;
            }
            break;
        }
        line.next = position();
        return true;
    }

private:
    static constexpr std::size_t kBlock = 64 * 1024;

    // Replaces the block, so it is called only when pos_ has reached len_: start_ grows by the old
    // length while pos_ returns to 0, which leaves position() unchanged. A read of nothing or a
    // failure sets eof_, and no read is tried after that.
    bool fill() {
        if (eof_) return false;
        start_ += len_;
        pos_ = 0;
        len_ = 0;
        int err = 0;
        const long long n = read_(buf_.data(), buf_.size(), start_, &err);
        if (n <= 0) {
            if (n < 0) error_ = err;
            eof_ = true;
            return false;
        }
        len_ = static_cast<std::size_t>(n);
        return true;
    }

    ReadAt read_;
    std::vector<unsigned char> buf_;
    std::uint64_t start_ = 0;
    std::size_t pos_ = 0, len_ = 0;
    bool eof_ = false, ended_ = false;
    int error_ = 0;
};

struct FoundHeading {
    std::uint64_t begin;     // the heading line's first byte
    std::string title;
    bool has_body = false;   // a non-blank line follows before the next heading
};

struct Scan {
    con::TextKind kind;
    std::uint64_t text_begin = 0, text_end = 0;
    bool front_has_text = false;
    std::string front_title;   // the first non-blank line
    std::vector<FoundHeading> headings;
    std::string title, author; // as the text names them
    int error = 0;
};

// "CHAPTER I." and "Down the Hole" give "CHAPTER I. Down the Hole"; "Chapter 3" and "Home" give
// "Chapter 3: Home". The heading must not be empty, which heading_line sees to.
std::string join_title(std::string_view heading, std::string_view subtitle) {
    const char last = heading.back();
    const bool stop = last == '.' || last == ':' || last == '-' || last == ',';
    return std::string(heading) + (stop ? " " : ": ") + std::string(subtitle);
}

// The title and author a text names among its first lines.
class TitleFinder {
public:
    // Takes the lines in order, blank ones included, since these count towards kLines. The first
    // non-blank line is kept as a title only if it is short and no heading, and a "by" line counts
    // only as the second to fourth non-blank line after such a title.
    void see(const std::string& head, bool blank, bool before_heading) {
        if (lines_ >= kLines) return;
        ++lines_;
        if (blank) return;
        const std::string_view t = trim(head);
        if (labelled_title_.empty() && starts_with_word(t, "title:")) labelled_title_ = trim(t.substr(6));
        else if (labelled_author_.empty() && starts_with_word(t, "author:")) labelled_author_ = trim(t.substr(7));
        ++non_blank_;
        if (non_blank_ == 1) {
            if (before_heading && t.size() <= 60 && heading_line(t).form == HeadingForm::none)
                first_ = std::string(t);
        } else if (non_blank_ <= 4 && !first_.empty() && by_.empty() && starts_with_word(t, "by ")) {
            by_ = trim(t.substr(3));
        }
    }
    // Title and author come from the same source: a labelled title goes with the labelled author,
    // a first line with its "by" line. With neither title the name stays empty and fill_book puts
    // the book's name there.
    void result(std::string& title, std::string& author) const {
        if (!labelled_title_.empty()) {
            title = labelled_title_;
            author = labelled_author_;
        } else {
            title = first_;
            author = first_.empty() ? labelled_author_ : by_;
        }
    }

private:
    static constexpr int kLines = 300;
    int lines_ = 0, non_blank_ = 0;
    std::string labelled_title_, labelled_author_, first_, by_;
};

Scan scan_text(const ReadAt& read) {
    LineScanner lines(read);
    Scan s;
    s.kind = lines.kind();
    s.text_begin = s.kind.bom;
    TitleFinder titles;

    // A window of three lines: a heading is decided when the two after it
    // are known.
    LineScanner::Line w[3];
    // How many lines of the window are real, counted from w[0]; the others must not be looked at.
    int have = 0;
    bool ended = false;
    bool blank_before = true;   // the text's start counts as a blank line
    std::size_t skip = 0;       // lines of the window already taken by a heading
    auto pull = [&](LineScanner::Line& l) {
        if (ended || !lines.next(l)) {
            ended = true;
            l = LineScanner::Line{};
            l.begin = l.next = lines.position();
            return false;
        }
        return true;
    };
    for (int i = 0; i < 3; ++i)
        if (pull(w[i])) ++have;
    while (have > 0) {
        const LineScanner::Line& l = w[0];
        // Called before the line is judged, so the first heading is itself still seen as standing
        // before any heading.
        titles.see(l.head, l.blank, s.headings.empty());
        if (skip > 0) {
            --skip;
        } else if (!l.blank) {
            // h.title is a view into w[0].head, so it is copied into the heading before the window
            // moves on.
            HeadingLine h = blank_before && !l.long_line ? heading_line(l.head) : HeadingLine{};
            const bool end1 = have < 2, end2 = have < 3;
            if (h.form != HeadingForm::none && (end1 || w[1].blank || h.form == HeadingForm::markdown)) {
                s.headings.push_back({l.begin, std::string(h.title)});
            } else if (h.form != HeadingForm::none && h.form != HeadingForm::markdown && !end1 && !w[1].blank &&
                       !w[1].long_line && (end2 || w[2].blank) &&
                       heading_line(w[1].head).form == HeadingForm::none) {
                // The line right below is the title when it is followed by a blank line or the end
                // and has no heading's form itself. skip keeps it from being counted as the
                // chapter's body on the next turn.
                s.headings.push_back({l.begin, join_title(h.title, trim(w[1].head))});
                skip = 1;
            } else if (s.headings.empty()) {
                if (!s.front_has_text) s.front_title = std::string(trim(l.head));
                s.front_has_text = true;
            } else {
                // Lines that look like headings but fail the tests on their neighbours also land
                // here, as plain text.
                s.headings.back().has_body = true;
            }
        }
        // Must come before the move, since l refers to w[0].
        blank_before = l.blank;
        w[0] = std::move(w[1]);
        w[1] = std::move(w[2]);
        // Near the end no line comes in and have falls by one each turn, so the last lines still
        // pass through w[0].
        if (have == 3 && !pull(w[2])) --have, ended = true;
        else if (have < 3) --have;
    }
    s.text_end = lines.position();
    s.error = lines.error();
    titles.result(s.title, s.author);
    return s;
}

// The chapters a scan found, as ranges of the text.
std::vector<Chapter> chapters_of(const Scan& s, const ChapterSource& whole, con::TextEncoding enc) {
    std::vector<Chapter> out;
    auto range = [&](std::uint64_t b, std::uint64_t e, std::string title) {
        Chapter c;
        c.title = cut_title(title, kChapterTitleWidth, enc);
        c.source = whole;
        c.source.begin = b;
        c.source.end = e;
        c.encoding = enc;
        out.push_back(std::move(c));
    };
    // No heading: one chapter from after the byte-order mark to the end, its title empty if the
    // text is blank.
    if (s.headings.empty()) {
        range(s.text_begin, s.text_end, s.front_title);
        return out;
    }
    if (s.front_has_text) range(s.text_begin, s.headings[0].begin, s.front_title);
    // A heading with no body of its own starts the chapter of the next one;
    // the last such run, with none after it, ends the chapter before it.
    std::uint64_t from = s.headings[0].begin;
    // Blank lines above the first heading go to its chapter, so the ranges leave no gap.
    if (!s.front_has_text) from = s.text_begin;
    for (std::size_t i = 0; i < s.headings.size(); ++i) {
        const bool last = i + 1 == s.headings.size();
        if (!s.headings[i].has_body && !last) continue;
        // With a body under A at 0, none under B at 100 and C at 120, and the end at 150, A's
        // chapter is stretched from 100 to 150. A sole heading, or a run with no chapter before
        // it, still makes a chapter.
        if (!s.headings[i].has_body && last && !out.empty() && i > 0) {
            out.back().source.end = s.text_end;
            break;
        }
        range(from, last ? s.text_end : s.headings[i + 1].begin, s.headings[i].title);
        if (!last) from = s.headings[i + 1].begin;
    }
    return out;
}

void fill_book(Book& book, const Scan& s, const ChapterSource& whole, std::string_view name) {
    const con::TextEncoding enc = s.kind.encoding;
    book.encoding = enc;
    book.title_lines = title_box(s.title.empty() ? std::string(name) : s.title, s.author, enc);
    book.chapters = chapters_of(s, whole, enc);
    for (Chapter& c : book.chapters)
        if (c.title.empty()) c.title = cut_title(name, kChapterTitleWidth, enc);
}

// The handle is only borrowed: it must stay open as long as the reader is used, and the caller
// closes it.
ReadAt file_reader(con::host_files::Handle h) {
    return [h](unsigned char* out, std::size_t n, std::uint64_t at, int* error) {
        return con::host_files::read_at(h, out, n, at, error);
    };
}

std::string error_text(int error) { return "read error " + std::to_string(error); }

// The last dot decides: "notes.old.TXT" passes, "notes.v2" does not, "README" does.
bool text_extension(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return true;
    const std::string_view ext = name.substr(dot + 1);
    return one_of(ext, {"txt", "text", "md", "markdown"});
}

}  // namespace

bool read_text_file(const std::string& dir, const std::string& name, Book& book, std::string& message) {
    const con::host_files::Handle h = con::host_files::open_regular(dir, name);
    if (h == con::host_files::kNone) {
        message = "cannot open '" + name + "'";
        return false;
    }
    const Scan s = scan_text(file_reader(h));
    con::host_files::close(h);
    if (s.error != 0) {
        message = "cannot read '" + name + "': " + error_text(s.error);
        return false;
    }
    // Reset only now, so a file that cannot be opened or read leaves the caller's book as it was.
    book = Book{};
    book.folder = dir;
    ChapterSource whole;
    whole.kind = ChapterSource::Kind::file_range;
    whole.file = name;
    fill_book(book, s, whole, name);
    return true;
}

Book book_from_text(std::shared_ptr<const std::string> text, std::string_view name) {
    if (!text) text = std::make_shared<const std::string>();
    const std::string& t = *text;
    const Scan s = scan_text([&t](unsigned char* out, std::size_t n, std::uint64_t at, int*) -> long long {
        // Past the end means end of text; the test also keeps the subtraction below from wrapping.
        if (at >= t.size()) return 0;
        const std::size_t k = std::min<std::size_t>(n, t.size() - static_cast<std::size_t>(at));
        std::memcpy(out, t.data() + at, k);
        return static_cast<long long>(k);
    });
    Book book;
    ChapterSource whole;
    whole.kind = ChapterSource::Kind::text_range;
    // The scan is over by now, so the reference t into the text is no longer needed.
    whole.text = std::move(text);
    fill_book(book, s, whole, name);
    return book;
}

bool read_text_folder(const std::string& dir, Book& book, std::string& message) {
    int err = 0;
    if (!con::host_files::folder_lists(dir, &err)) {
        message = "cannot read the folder '" + dir + "': " + std::strerror(err);
        return false;
    }
    std::vector<std::string> names;
    for (std::string& n : con::host_files::entries(dir)) {
        if (n.empty() || n[0] == '.' || same_word(n, "book.cfg") || !text_extension(n)) continue;
        names.push_back(std::move(n));
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return natural_less(a, b); });
    // From here on the caller's book is replaced, even if no chapter is found and false is
    // returned.
    book = Book{};
    book.folder = dir;
    bool any_utf8 = false;
    for (const std::string& n : names) {
        const con::host_files::Handle h = con::host_files::open_regular(dir, n);
        if (h == con::host_files::kNone) continue;   // a folder, a device, a pipe: no chapter
        // The first non-blank line of its first block.
        unsigned char block[4096];
        int e = 0;
        const long long got = con::host_files::read_at(h, block, sizeof block, 0, &e);
        con::host_files::close(h);
        // A failed read counts as no bytes: the file is still a chapter, titled by its name.
        const std::size_t len = got > 0 ? static_cast<std::size_t>(got) : 0;
        if (std::memchr(block, 0, len)) continue;   // not text
        const con::TextKind kind = con::detect_text_kind(block, len, len == sizeof block);
        std::string_view text(reinterpret_cast<const char*>(block) + kind.bom, len - kind.bom);
        if (const std::size_t z = text.find('\x1a'); z != std::string_view::npos) text = text.substr(0, z);
        std::string_view first;
        // The LF of a CR LF pair shows up here as one more empty line, which the loop passes over.
        while (!text.empty() && first.empty()) {
            const std::size_t eol = text.find_first_of("\r\n");
            first = trim(text.substr(0, eol));
            text = eol == std::string_view::npos ? std::string_view{} : text.substr(eol + 1);
        }
        Chapter c;
        c.source.kind = ChapterSource::Kind::file;
        c.source.file = n;
        c.title = cut_title(first.empty() ? std::string_view(n) : first, kChapterTitleWidth, kind.encoding);
        c.encoding = kind.encoding;
        any_utf8 = any_utf8 || kind.encoding == con::TextEncoding::utf8;
        book.chapters.push_back(std::move(c));
    }
    if (book.chapters.empty()) {
        message = "the folder '" + dir + "' holds no BOOK.CFG and no text file";
        return false;
    }
    // The box shows the folder's own name.
    std::string_view folder = dir;
    while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
    // "/books/tales/" gives "tales"; "/" alone stays as it is.
    if (const std::size_t slash = folder.rfind('/'); slash != std::string_view::npos && folder.size() > 1)
        folder = folder.substr(slash + 1);
    // One UTF-8 file is enough to make the book's own encoding UTF-8; each chapter keeps the one
    // found for it.
    book.encoding = any_utf8 ? con::TextEncoding::utf8 : con::TextEncoding::cp437;
    book.title_lines = title_box(folder, "", book.encoding);
    return true;
}

}  // namespace vermo::books
