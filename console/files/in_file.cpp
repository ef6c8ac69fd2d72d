#include "console/files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "console/files/host_files.h"
#include "console/files/line_scan.h"
#include "console/files/names.h"
#include "console/screen/unicode_text.h"

namespace con {
namespace {

// The entries of `dir` other than `name` that match it ignoring case, in
// byte order so that the choice among several never depends on the
// directory's own order.
std::vector<std::string> case_matches(const std::string& dir, std::string_view name) {
    std::vector<std::string> found;
    for (std::string& entry : host_files::entries(dir))
        if (entry != name && same_ignoring_case(entry, name)) found.push_back(std::move(entry));
    std::sort(found.begin(), found.end());
    return found;
}

using line_scan::ends_text;
using line_scan::find_text_end;
using line_scan::kCR;
using line_scan::kEndOfFile;
using line_scan::kLF;

bool is_blank(unsigned char c) { return c == ' ' || c == line_scan::kTab; }

// Bytes 128-191 among the n at p: those that go on a sequence, when it is
// well-formed.
std::size_t continuation_bytes(const unsigned char* p, std::size_t n) {
    std::size_t count = 0, i = 0;
#if defined(__SSE2__)
    // 16 bytes at a time, the counts summed in bytes (a row's few hundred
    // bytes cannot overflow them).
    __m128i sums = _mm_setzero_si128();
    for (; i + 16 <= n && i < 16 * 255; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        sums = _mm_sub_epi8(sums, _mm_cmplt_epi8(v, _mm_set1_epi8(-64)));   // signed, 128-191 are below -64
    }
    const __m128i total = _mm_sad_epu8(sums, _mm_setzero_si128());
    count = static_cast<std::size_t>(_mm_cvtsi128_si32(total)) +
            static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_unpackhi_epi64(total, total)));
#endif
    for (; i < n; ++i) count += (p[i] & 0xC0) == 0x80;
    return count;
}

}  // namespace

InFile::~InFile() { close(); }

bool InFile::open(const std::string& folder, std::string_view name) {
    close();
    if (name.empty() || name.find('/') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos)
        return false;
    const std::string dir = folder.empty() ? std::string(".") : folder;
    host_files::Handle fd = host_files::open_regular(dir, name);
    if (fd == host_files::kNone) {
        for (const std::string& other : case_matches(dir, name)) {
            fd = host_files::open_regular(dir, other);
            if (fd != host_files::kNone) break;
        }
    }
    if (fd == host_files::kNone) return false;
    fd_ = fd;
    decide_encoding();
    cells_ = text_cells_shown();
    row_text_.clear();
    return true;
}

void InFile::open(ByteSource& source) {
    close();
    source_ = &source;
    decide_encoding();
}

long long InFile::read_raw(unsigned char* out, std::size_t n, std::uint64_t offset, int* error) const {
    if (source_) return source_->read_at(out, n, offset, error);
    return host_files::read_at(fd_, out, n, offset, error);
}

// From the first block, read apart (the reads proper begin at the text's
// start).  A read that fails here leaves the file code page 437; the same
// failure is kept when the text is read.
void InFile::decide_encoding() {
    int ignored = 0;
    const long long n = read_raw(buf_, kBufferSize, 0, &ignored);
    if (n <= 0) return;
    const auto size = static_cast<std::size_t>(n);
    // A character cut by the block's end is whole when the file goes on, and
    // cut when the file ends there, as it does anywhere else.
    unsigned char next = 0;
    const bool more = size == kBufferSize && read_raw(&next, 1, size, &ignored) == 1;
    const TextKind kind = detect_text_kind(buf_, size, more);
    encoding_ = kind.encoding;
    text_start_ = kind.bom;
    if (text_start_ > 0) seek(text_start_);
}

void InFile::close() {
    if (owns_fd_ && !source_) host_files::close(fd_);
    fd_ = host_files::kNone;
    source_ = nullptr;
    error_ = 0;
    error_at_ = ~std::uint64_t{0};
    eof_ = false;
    encoding_ = TextEncoding::cp437;
    row_width_ = 0;
    row_goes_on_ = false;
    break_blanks_ = 0;
    text_start_ = 0;
    buf_start_ = 0;
    pos_ = len_ = 0;
}

bool InFile::fill(std::size_t keep) {
    const std::size_t from = len_ - keep;
    if (keep > 0) std::memmove(buf_, buf_ + from, keep);
    buf_start_ += from;
    pos_ = 0;
    len_ = keep;
    if (!is_open() || eof_) return false;
    int error = 0;
    std::size_t room = kBufferSize - keep;
    const std::uint64_t at = buf_start_ + keep;
    // The file ends at a part's end, and where a read has failed.
    const std::uint64_t end = std::min(limit_, error_at_);
    if (at >= end) {
        eof_ = true;
        return false;
    }
    if (end - at < room) room = static_cast<std::size_t>(end - at);
    const long long n = read_raw(buf_ + keep, room, at, &error);
    if (n < 0) {
        if (error_ == 0) error_ = error != 0 ? error : EIO;
        error_at_ = at;
        return false;
    }
    if (n == 0) {
        eof_ = true;
        return false;
    }
    len_ += static_cast<std::size_t>(n);
    return true;
}

int InFile::peek_byte() {
    if (pos_ == len_ && !fill()) return -1;
    return buf_[pos_];
}

int InFile::read_byte() {
    if (pos_ == len_ && !fill()) return -1;
    return buf_[pos_++];
}

bool InFile::at_end() {
    int c = peek_byte();
    return c < 0 || c == 26;
}

void InFile::pass_line_end() {
    const int c = peek_byte();
    if (c < 0 || c == kEndOfFile) return;
    ++pos_;
    if (c == kCR && peek_byte() == kLF) ++pos_;
}

// A row is worked out whole, so its bytes are brought into the block first.
void InFile::bring_row() {
    while (len_ - pos_ < kRowLookahead && fill(len_ - pos_)) {
    }
}

// After a row: the blanks at its break that the look-ahead did not hold,
// or its line's end.  Returns how many blanks were passed.
std::size_t InFile::end_row(const Row& row) {
    pos_ += row.used;
    if (row.line_ends) {
        pass_line_end();
        return 0;
    }
    std::size_t blanks = 0;
    for (int c = peek_byte(); c >= 0 && is_blank(static_cast<unsigned char>(c)); c = peek_byte()) {
        ++pos_;
        ++blanks;
    }
    const int c = peek_byte();
    if (c == kCR || c == kLF) {
        pass_line_end();
        row_goes_on_ = false;
    }
    return blanks;
}

// A line that fits its row, the most common row, is decoded as it is
// found: the decoding stops at its end.  Only a longer line is broken.
std::size_t InFile::read_row(char* out, std::size_t max) {
    bring_row();
    const unsigned char* p = buf_ + pos_;
    const unsigned char* const end = buf_ + len_;
    char row_text[kMaxRowWidth];
    char* const first = max >= row_width_ ? out : row_text;
    const Decoded whole = decode_utf8_line(p, end, first, row_width_, false, 0);
    Row row{whole.used, true};
    std::size_t stored;
    Decoded d = whole;
    if (whole.used < static_cast<std::size_t>(end - p) && !ends_text(p[whole.used])) {
        // Longer than its row.  Well-formed and with no tab, a character
        // is a column: the row breaks after its last space, found in the
        // bytes, and its characters are the first of those decoded (a
        // reader of more characters than the row has gets the blanks at
        // the break too, as the general way gives them).
        if (max == row_width_ && whole.stored == whole.used - continuation_bytes(p, whole.used) &&
            !std::memchr(p, '\t', whole.used)) {
            std::size_t used = whole.used;
            if (is_blank(p[used])) {
                while (p + used < end && is_blank(p[used])) ++used;   // the blanks at the break
                row = {used, p + used < end && ends_text(p[used])};
                stored = std::min(whole.stored, max);
            } else {
                while (used > 0 && p[used - 1] != ' ') --used;
                if (used == 0) used = whole.used;   // no blank: cut at the row's end
                row = {used, false};
                stored = std::min(used - continuation_bytes(p, used), max);
                d = {used, stored};
            }
        } else {
            row = utf8_row(p, end, row_width_);
            d = decode_utf8_line(p, p + row.used, out, max, false, 0);
            stored = d.stored;
        }
    } else if (max > row_width_ && whole.stored == row_width_ && std::memchr(p, '\t', whole.used)) {
        // A tab that the row's end cut: a reader of more characters than
        // the row has gets the whole tab, as a longer line's row gives it.
        d = decode_utf8_line(p, p + whole.used, out, max, false, 0);
        stored = d.stored;
    } else {
        stored = std::min(whole.stored, max);
        if (first != out && stored > 0) std::memcpy(out, row_text, stored);
    }
    if (cells_) {
        // By display width: the row found by characters stands where each
        // of its characters takes one column.
        bool high;
        if (!one_column_row(p, row.used, end, &high)) {
            row = utf8_cell_row(p, end, row_width_);
            d = decode_utf8_line(p, p + row.used, out, max, false, 0);
            stored = d.stored;
            high = true;
        }
        std::size_t text = row.used;
        if (!row.line_ends)
            while (text > 0 && is_blank(p[text - 1])) --text;
        if (high) row_text_.assign(reinterpret_cast<const char*>(p), text);
        else row_text_.clear();
    }
    // What the row holds past its stored characters are the blanks at its
    // break.
    row_goes_on_ = !row.line_ends;
    std::size_t blanks = row.used - d.used;
    blanks += end_row(row);
    if (at_end()) row_goes_on_ = false;
    break_blanks_ = row_goes_on_ ? blanks : 0;
    return stored;
}

void InFile::skip_row() {
    bring_row();
    const Row row = cells_ ? utf8_cell_row(buf_ + pos_, buf_ + len_, row_width_)
                           : utf8_row(buf_ + pos_, buf_ + len_, row_width_);
    end_row(row);
}

// Lines that are one row whatever their characters are counted by their
// ends alone, a block at a time; a row at a time where a line may be longer
// than its row.
std::uint64_t InFile::skip_rows(std::uint64_t n) {
    std::uint64_t done = 0;
    while (done < n) {
        bring_row();
        if (at_end()) break;
        const line_scan::ShortLines s = line_scan::pass_short_lines(buf_ + pos_, buf_ + len_, row_width_, n - done);
        if (s.lines > 0) {
            done += s.lines;
            pos_ = static_cast<std::size_t>(s.last_end - buf_);
            pass_line_end();
            if (!s.long_next || done == n) continue;
            // The longer line after them, without scanning its start again.
            bring_row();
            if (at_end()) break;
        }
        skip_row();
        ++done;
    }
    return done;
}

std::size_t InFile::read_line(char* out, std::size_t max) {
    if (in_rows()) return read_row(out, max);
    row_goes_on_ = false;
    row_text_.clear();
    return read_whole_line(out, max);
}

std::size_t InFile::read_whole_line(char* out, std::size_t max) {
    std::size_t stored = 0;
    for (;;) {
        if (pos_ == len_ && !fill()) return stored;
        const unsigned char* start = buf_ + pos_;
        const unsigned char* end = buf_ + len_;
        const unsigned char* p;
        if (encoding_ == TextEncoding::utf8 && stored < max) {
            // The decoding finds the line's end as it goes.
            const bool more = !eof_ && buf_start_ + len_ < error_at_;   // the block's end is not the file's
            const Decoded d = decode_utf8_line(start, end, out + stored, max - stored, more, stored);
            stored += d.stored;
            p = start + d.used;
            if (stored < max && p != end && !ends_text(*p)) {
                // A character that the block's end cuts: decoded with the
                // rest of its bytes, from the next block.
                pos_ = static_cast<std::size_t>(p - buf_);
                fill(static_cast<std::size_t>(end - p));
                continue;
            }
            if (stored == max) p = find_text_end(p, end);
        } else {
            p = find_text_end(start, end);
            const std::size_t take = std::min(static_cast<std::size_t>(p - start), max - stored);
            if (take > 0) {
                std::memcpy(out + stored, start, take);
                stored += take;
            }
        }
        pos_ = static_cast<std::size_t>(p - buf_);
        if (p == end) continue;   // the line goes on in the next block
        if (*p == 26) return stored;   // the file ends here; the 26 stays unread
        ++pos_;
        if (*p == 13 && peek_byte() == 10) ++pos_;
        return stored;
    }
}

std::string InFile::read_line_bytes(std::size_t max) {
    // No character takes more than four bytes, so that many are enough for
    // `max` of them; the rest of a long line is passed over unkept.
    const std::size_t keep = encoding_ == TextEncoding::utf8 ? 4 * max : max;
    std::string line;
    int c = peek_byte();
    for (; c >= 0 && !ends_text(static_cast<unsigned char>(c)) && line.size() < keep; c = peek_byte()) {
        line += static_cast<char>(c);
        read_byte();
    }
    if (c >= 0 && !ends_text(static_cast<unsigned char>(c)))
        read_whole_line(nullptr, 0);
    else
        pass_line_end();
    const auto* bytes = reinterpret_cast<const unsigned char*>(line.data());
    line.resize(encoding_ == TextEncoding::utf8 ? utf8_prefix_bytes(bytes, line.size(), max)
                                                : std::min(line.size(), max));
    return line;
}

std::uint64_t InFile::skip_lines(std::uint64_t n) {
    if (in_rows()) return skip_rows(n);
    line_scan::State st;
    std::uint64_t& done = st.count;
    bool& after_cr = st.after_cr;
    int& last = st.last;
    while (done < n) {
        if (pos_ == len_ && !fill()) break;
        const unsigned char* p = buf_ + pos_;
        const unsigned char* const end = buf_ + len_;
        int bit = -1;
        p = line_scan::pass_line_ends(p, end, n, &st, &bit);
        if (bit >= 0) {
            pos_ = static_cast<std::size_t>(p - buf_) + static_cast<std::size_t>(bit) + 1;
            if (p[bit] == kCR && peek_byte() == kLF) ++pos_;
            return n;
        }
        // The rest of the block byte by byte.
        for (; p < end; ++p) {
            const unsigned char c = *p;
            if (c == kEndOfFile) {
                pos_ = static_cast<std::size_t>(p - buf_);   // the 26 stays unread
                return done + (last >= 0 && last != kCR && last != kLF);
            }
            const bool line_end = c == kCR || (c == kLF && !after_cr);
            after_cr = c == kCR;
            last = c;
            if (line_end && ++done == n) {
                pos_ = static_cast<std::size_t>(p - buf_) + 1;
                if (c == kCR && peek_byte() == kLF) ++pos_;
                return n;
            }
        }
        pos_ = len_;
    }
    // The physical end: a last line without a line end counts too.
    return done + (done < n && last >= 0 && last != kCR && last != kLF);
}

void InFile::seek(std::uint64_t offset) {
    if (!is_open()) return;
    if (offset < text_start_) offset = text_start_;
    if (offset >= buf_start_ && offset <= buf_start_ + len_) {
        pos_ = static_cast<std::size_t>(offset - buf_start_);
        return;
    }
    buf_start_ = offset;
    pos_ = len_ = 0;
    eof_ = false;
}

}  // namespace con
