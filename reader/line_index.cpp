// The viewer's line index: the file offsets of the lines where buffers can
// start, kept as the chapter is read, the lines passed over without being
// read, and the chapter's length once its end has been met, from which End
// works out where its moves end.
#include "reader/line_index.h"

#include <algorithm>
#include <vector>

#include "reader/config.h"
#include "reader/viewer.h"

namespace vermo {

namespace {

// g_starts[k] is the file offset of line k * 300 + 1; g_next_line is the
// file line that INFILE gives next.  Buffers only ever start on such lines,
// and every line before the buffer has been read once, so a backward move
// finds its start here.
std::vector<std::uint64_t> g_starts;
std::int64_t g_next_line = 1;
// The chapter's number of lines once its end has been read, else -1.
std::int64_t g_chapter_lines = -1;

}  // namespace

// The file has ended after line g_next_line - 1.
void note_end() { g_chapter_lines = g_next_line - 1; }

namespace {

void note_line_start() {
    if ((g_next_line - 1) % kMoveLines != 0) return;
    const auto k = static_cast<std::size_t>((g_next_line - 1) / kMoveLines);
    if (k == g_starts.size()) g_starts.push_back(INFILE.tell());
}

}  // namespace

void read_next(int i) {
    note_line_start();
    read_into(THING[i]);
    THINGBREAK[i].goes_on = INFILE.row_goes_on();
    THINGBREAK[i].blanks = static_cast<std::uint8_t>(std::min<std::size_t>(INFILE.break_blanks(), 255));
    THINGTEXT[i] = INFILE.row_text();
    ++g_next_line;
}

void from_start() {
    INFILE.rewind();
    g_next_line = 1;
}

// Places INFILE at file line n (from 1) through the nearest kept offset.
void go_to_line(std::int64_t n) {
    if (g_starts.empty()) {
        from_start();
    } else {
        std::size_t k = static_cast<std::size_t>((n - 1) / kMoveLines);
        if (k >= g_starts.size()) k = g_starts.size() - 1;
        INFILE.seek(g_starts[k]);
        g_next_line = static_cast<std::int64_t>(k) * kMoveLines + 1;
    }
    while (g_next_line < n) {
        note_line_start();
        INFILE.skip_line();
        ++g_next_line;
    }
}

namespace {

// The file lines after g_next_line - 1, up to n of them, passed over
// without being read into the buffer; the kept offsets as read_next keeps
// them.  Returns how many there were.
std::int64_t pass_over(std::int64_t n) {
    std::int64_t done = 0;
    while (done < n) {
        note_line_start();
        // On to the next line whose offset is kept, or n lines.
        const std::int64_t to_mark = kMoveLines - (g_next_line - 1) % kMoveLines;
        const std::int64_t step = std::min(n - done, to_mark);
        const auto got = static_cast<std::int64_t>(INFILE.skip_lines(static_cast<std::uint64_t>(step)));
        done += got;
        g_next_line += got;
        if (got < step) {
            note_end();
            break;
        }
    }
    return done;
}

// The buffer holds lines other than its counters tell, until reload_buffer.
bool g_buffer_stale = false;
std::int64_t g_passed_moves = 0;
constexpr int kMovesBetweenDiscards = 32;

}  // namespace

// GETMORE for a move whose lines no one will see, since another move follows
// before the page is drawn: the same positions, the lines only counted.
// reload_buffer() then brings in the lines of the last such move.
void pass_more() {
    if (!MORE) return;
    LESS = true;
    DC -= kMoveLines;
    FILECOUNT += kMoveLines;
    g_buffer_stale = true;
    const std::int64_t got = pass_over(kMoveLines);
    if (got < kMoveLines) {
        MORE = false;
        LIMIT = kBufferLines - kMoveLines + static_cast<int>(got);
        MENUBAR();
        DISCARDKEYS();
        return;
    }
    MORE = true;
    // The keys typed meanwhile are thrown away all the same, the last one
    // kept, by the move that finds the end; looking for them after every
    // move of a long chain would cost more than the move.
    if (++g_passed_moves % kMovesBetweenDiscards == 0) DISCARDKEYS();
}

// Reads the buffer's lines again from the kept offset of its first line;
// INFILE ends where the moves left it, after the buffer's last line.
void reload_buffer() {
    if (!g_buffer_stale) return;
    g_buffer_stale = false;
    go_to_line(FILECOUNT - kBufferLines + 1);
    const int last = MORE ? kBufferLines : LIMIT;
    for (int i = 1; i <= last; ++i) read_next(i);
}

// End with the chapter's length known: the moves End would make are
// worked out rather than counted, to the same positions, and only the
// buffer they end with is read, from the kept offset of its first line.  The
// keys typed meanwhile are thrown away, the last one kept, and the status
// lines drawn as the move that finds the end does it.  False, with nothing
// changed, while the length is unknown or the file no longer ends there.
bool end_from_known_length() {
    if (!MORE || g_chapter_lines < 0) return false;
    const std::int64_t after = g_chapter_lines - FILECOUNT;   // lines after the buffer
    if (after < 0) return false;
    // Every move but the last goes on 300 lines; the last finds the end.
    const std::int64_t filecount = FILECOUNT + (after / kMoveLines + 1) * kMoveLines;
    const int limit = kBufferLines - kMoveLines + static_cast<int>(after % kMoveLines);
    // The file must still end where it did.
    go_to_line(filecount - kBufferLines + 1);
    if (pass_over(limit) < limit || !INFILE.at_end()) {
        g_chapter_lines = -1;
        go_to_line(FILECOUNT + 1);   // back after the buffer, for the count
        return false;
    }
    LESS = true;
    MORE = false;
    FILECOUNT = filecount;
    LIMIT = limit;
    DC = limit;   // past 75, where the last move leaves it
    g_buffer_stale = true;
    MENUBAR();
    DISCARDKEYS();
    return true;
}

// The chapter's length from here to its end, counted at once (on the
// machine's cores), with the offsets of the lines where buffers can start
// kept on the way: End then goes there from the known length.
void count_to_end() {
    if (!MORE || g_chapter_lines >= 0) return;
    const std::int64_t here = g_next_line;
    const std::int64_t first = (kMoveLines - (here - 1) % kMoveLines) % kMoveLines;
    std::vector<std::uint64_t> marks;
    const auto lines = static_cast<std::int64_t>(INFILE.count_to_end(static_cast<std::uint64_t>(first), kMoveLines, &marks));
    for (std::size_t j = 0; j < marks.size(); ++j) {
        const std::int64_t line = here + first + static_cast<std::int64_t>(j) * kMoveLines;
        const auto k = static_cast<std::size_t>((line - 1) / kMoveLines);
        if (k > g_starts.size()) break;
        if (k == g_starts.size()) g_starts.push_back(marks[j]);
    }
    g_chapter_lines = here - 1 + lines;
}

std::size_t line_index_size() { return g_starts.size(); }

void forget_chapter_index() {
    g_starts.clear();
    g_chapter_lines = -1;
}

}  // namespace vermo
