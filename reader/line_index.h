#pragma once
// The viewer's line index: where INFILE stands in the chapter (the file
// line it gives next), the file offsets of the lines where buffers can
// start (1, 301, 601, ...), kept as the chapter is read, so that a backward
// move seeks instead of reading from the start, and the chapter's length
// once its end has been met.  The buffer's counters are in state.h.
#include <cstddef>
#include <cstdint>

namespace vermo {

void read_next(int i);       // buffer line i read from INFILE, its offset kept on the way
void note_end();             // INFILE has ended: the chapter's length is known
void from_start();           // INFILE back at the chapter's first line
void go_to_line(std::int64_t n);   // INFILE at file line n (from 1), through the nearest kept offset

// End's moves: a move passed over without reading its lines (the buffer
// is then stale), the buffer read again where the moves left it, the moves
// worked out from the known length, and the length counted at once.
void pass_more();
void reload_buffer();
bool end_from_known_length();
void count_to_end();

std::size_t line_index_size();   // the offsets kept
// A new chapter: the kept offsets and its length forgotten.
void forget_chapter_index();

}  // namespace vermo
