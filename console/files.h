#pragma once
// Reading the programs' files.  A name is looked up in the folder the file
// is opened in (the programs' is con::files_folder()) only: the exact name first, then an
// entry whose name matches it ignoring ASCII letter case, as names matched on
// the original system.  Text files follow the PC's line rules, widened to
// the line ends of this host:
//   - a line ends at CR, and an LF right after the CR belongs to that end;
//   - a lone LF also ends a line (files written here end lines so);
//   - byte 26 (Ctrl-Z) or the physical end ends the file; nothing after a
//     byte 26 is read;
//   - reading past the end gives empty lines.
// A file is read as code page 437 or, when it is a file of today, decoded
// from UTF-8 to it as console/screen/utf8_text.h says, one character for
// one: lines hold characters, bytes and positions stay the file's own.  A
// byte-order mark is no part of the text.
// A read error after the open is kept (error()) and reads as the end.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen/utf8_text.h"

namespace con {

// Bytes a text can be read from other than a file of a folder: a part of a
// file, a text held in memory, a document made into text.  InFile reads
// one by the same rules as a file; it does not own it.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Up to `n` bytes at `offset`: how many (0 at the end), or -1 with the
    // host's error number in *error.  Called from several threads at once
    // while a long text is counted.
    virtual long long read_at(unsigned char* out, std::size_t n, std::uint64_t offset, int* error) = 0;
    // The text's length when it is known without reading, else UINT64_MAX.
    virtual std::uint64_t known_size() const { return UINT64_MAX; }
};

class InFile {
public:
    InFile() = default;
    ~InFile();
    InFile(const InFile&) = delete;
    InFile& operator=(const InFile&) = delete;

    // Opens `name` in `folder` ("" is ".") for reading; any file open before
    // is closed first.  Fails
    // for an empty name, a name with '/' or NUL, a name found nowhere, and
    // anything that is not a regular file (a directory, a device, a pipe).
    bool open(const std::string& folder, std::string_view name);
    // Opens a text that is no file of a folder, read as a file is (its
    // encoding decided from its first block alike); `source` must outlive
    // the open.
    void open(ByteSource& source);
    void close();
    bool is_open() const { return fd_ != -1 || source_ != nullptr; }
    // How the text is read, decided at the open from the first block.
    TextEncoding encoding() const { return encoding_; }

    // Bytes, as they are in the file: the next one, or -1 at the physical
    // end (or after an error).
    int read_byte();
    int peek_byte();

    // Rows: with a width (up to kMaxRowWidth) a UTF-8 file's lines are read
    // as rows of that many columns, as utf8_text.h wraps them, and each row
    // is a line to every call below: read, skipped, counted, its offset
    // told.  0, the width at each open, reads whole lines; a code page 437
    // file is read in whole lines whatever the width.
    void set_row_width(std::size_t columns) { row_width_ = columns < kMaxRowWidth ? columns : kMaxRowWidth; }
    bool in_rows() const { return row_width_ > 0 && encoding_ == TextEncoding::utf8; }
    // Of the row read last: its line goes on in the next row, after that
    // many blanks at the break that the row does not hold (0 where a word
    // was cut at the row's end).
    bool row_goes_on() const { return row_goes_on_; }
    // Where the screen shows Unicode cells (text_cells_shown() at the
    // open), rows go by display width, and the row read last, when it
    // holds a byte from 128 up, is kept as the file has it (its text
    // without its line end and the blanks at its break): the viewer draws
    // its cells from it.  Empty otherwise.
    bool in_cells() const { return cells_; }
    const std::string& row_text() const { return row_text_; }
    std::size_t break_blanks() const { return break_blanks_; }

    // Lines.  at_end(): the file has ended by the rules above.
    bool at_end();
    // Stores the first `max` characters of the next line in out[0..] and
    // skips the rest of it with its line end; returns how many were stored.
    // Line ends are found in the bytes, so decoding never moves them.
    std::size_t read_line(char* out, std::size_t max);
    void skip_line() { read_line(nullptr, 0); }
    // The bytes of the next line's first `max` characters as the file holds
    // them (a character of a UTF-8 file is all its bytes), the rest of the
    // line skipped with its line end.  A name is looked up by these.
    std::string read_line_bytes(std::size_t max);
    // Passes over the next n lines, as n skip_line() calls would, at the
    // speed of memory; returns how many there were (fewer at the end).
    std::uint64_t skip_lines(std::uint64_t n);
    // The lines from the read position to the end, as skip_lines counts
    // them, the position left where it is.  Into *marks go the offsets of
    // those numbered first, first + every, ... (the next line is number 0).
    // A long file is counted in parts (of `part_bytes` or more) side by side
    // on the machine's cores.
    std::uint64_t count_to_end(std::uint64_t first, std::uint64_t every, std::vector<std::uint64_t>* marks,
                               std::uint64_t part_bytes = kPartBytes);
    static constexpr std::uint64_t kPartBytes = 8u << 20;
    // Whether `test` holds for a line of the file's bytes from the read
    // position to the physical end (the first piece from here, the lines
    // after it whole, without their LF), tried in parts of `part_bytes` or
    // more side by side on the machine's cores; the position left where it
    // is.  A line longer than a megabyte is tried in pieces that end at a
    // character's start.  True on a failed read.
    bool any_line(const std::function<bool(std::string_view)>& test, std::uint64_t part_bytes = kPartBytes);

    // Positions: offset of the next byte to read; back to the start of the
    // text (after a byte-order mark); to an offset told before (one inside
    // the mark is the text's start).  Seeking clears the end, but the file
    // still ends where a read failed.
    std::uint64_t tell() const { return buf_start_ + pos_; }
    void rewind() { seek(text_start_); }
    void seek(std::uint64_t offset);

    // The host's error number of the first failed read since the open, 0
    // when none failed.  A read that fails ends the file there: the bytes
    // before it are read as ever, by this reader and by a count in parts,
    // none from there on.
    int error() const { return error_; }

private:
    // A part of `whole`'s file, from `from` (a line's start) to `to`, read
    // as the whole would read it; it leaves the file open.
    InFile(const InFile& whole, std::uint64_t from, std::uint64_t to);
    // The lines of a part, and whether a byte 26 ended it; then the marks.
    std::uint64_t count_part(bool* ended);
    std::uint64_t count_and_mark(std::uint64_t first, std::uint64_t every, std::vector<std::uint64_t>* marks,
                                 bool* ended);
    void mark_part(std::uint64_t rows, std::uint64_t first, std::uint64_t every, std::vector<std::uint64_t>* marks);
    std::uint64_t file_size();
    // The first line start at or after offset `at` (after an LF), or 0.
    std::uint64_t line_start_after(std::uint64_t at);

    // The next block, after the last `keep` bytes of this one, which stay
    // in front; false at the physical end or on an error.
    // A line whole, whatever the row width: its first `max` characters to
    // out[0..], the rest passed over with its line end.
    std::size_t read_whole_line(char* out, std::size_t max);
    // A row passed over: read_row's work without the decoding.
    void skip_row();
    std::uint64_t skip_rows(std::uint64_t n);
    void bring_row();
    std::size_t end_row(const Row& row);
    bool fill(std::size_t keep = 0);
    void decide_encoding();
    std::size_t read_row(char* out, std::size_t max);
    // After a line's last row: past its line end, a 26 left unread.
    void pass_line_end();

    static constexpr std::size_t kBufferSize = 64 * 1024;

    // Bytes of the file or the source, as host_files::read_at reads them.
    long long read_raw(unsigned char* out, std::size_t n, std::uint64_t offset, int* error) const;

    std::intptr_t fd_ = -1;          // the host's open file (console/files/host_files.h), -1 when none
    ByteSource* source_ = nullptr;   // or the source open instead
    bool owns_fd_ = true;            // false in a part, whose whole closes it
    std::uint64_t limit_ = ~std::uint64_t{0};   // a part's end: the file ends there
    int error_ = 0;
    std::uint64_t error_at_ = ~std::uint64_t{0};   // where a read failed (the lowest such offset)
    bool eof_ = false;               // the physical end was met at buf_start_ + len_
    TextEncoding encoding_ = TextEncoding::cp437;
    std::size_t row_width_ = 0;      // set_row_width's, 0 for whole lines
    bool cells_ = false;             // rows by display width (in_cells)
    std::string row_text_;
    bool row_goes_on_ = false;       // of the row read last
    std::size_t break_blanks_ = 0;
    std::uint64_t text_start_ = 0;   // offset of the text: after a byte-order mark
    std::uint64_t buf_start_ = 0;    // file offset of buf_[0]
    std::size_t pos_ = 0, len_ = 0;
    unsigned char buf_[kBufferSize];
};

}  // namespace con
