#pragma once
// The virtual platform (console/virtual), the host of the headless runner
// and the tests, at a glance:
//   screen    snapshots of the cells, with colours, border and cursor
//   keys      typed from a key script at the moments the program waits
//   paste     burst{ ... } types keys ahead, at one moment
//   sound     the player ticked by the virtual clock; every tone logged
//   files     the host's own files (console/files), in `dir`
//   printing  the bytes recorded, or every job failing with a set reason
//   signals   none; resize: none (always 80x25); blink: the cells' blink
//             bit recorded, not flipped
// The virtual platform: a virtual clock that moves only when the program
// waits, keys typed from a script at the moments the program waits for the
// user, and a record of screens, tones and printer bytes.  tools/headless and
// every scenario test run programs through run_virtual().
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/clock/time.h"
#include "console/screen/text_screen.h"
#include "console/sound/host.h"
#include "console/virtual/key_script.h"

namespace con {

struct VirtualOptions {
    std::string dir = ".";          // the program's current directory
    std::string book_file;          // a book file in `dir` the program is handed (con::book_file)
    std::shared_ptr<const std::string> stdin_text;   // its standard input's text (con::book_text)
    std::string keys;               // the key script
    Time settle = ms_to_units(3000);   // run on after the last key
    std::string printer_failure;    // when set, every print job fails with this reason
};

struct Snapshot {
    Time at = 0;
    CellGrid cells{};
    int border = 0;
    int cursor_row = 1, cursor_col = 1;   // absolute
    bool cursor_shown = false;
    // The texts of the cells that hold a character beyond code page 437,
    // by their numbers.
    std::map<std::uint16_t, std::string> texts;

    const Cell& cell(int row, int col) const { return cells[(row - 1) * kCols + (col - 1)]; }
    // What a cell shows, in UTF-8: its own character where it holds one
    // (a wide one's trail shows nothing), else its PC byte's glyph.
    std::string cell_text(const Cell& c) const;
    // 80 columns: a wide character is one character over two of them.
    std::string row_utf8(int row) const;
    std::string text(int row, int col, int len) const;   // UTF-8
    std::string screen_text() const;                     // 25 lines, '\n' after each
    std::string attrs_text() const;                      // 25 lines of 160 hex digits
};

struct VirtualResult {
    int exit_code = 0;                 // 124 when still running at the end
    bool ended = false;                // the program ended by itself
    std::vector<Snapshot> shots;       // `shot` tokens, then the final one
    std::vector<sound_host::ToneChange> tones;
    std::string printer;               // every byte sent to the printer
    int print_jobs = 0;                // jobs ended that had bytes
    std::string parting_line;          // set_parting_line's text (CP437)
    Time end_time = 0;
    std::string error;                 // a bad key script: nothing was run

    const Snapshot& last() const { return shots.back(); }
    std::string sound_log() const;     // "MICROSECONDS HZ" lines
};

VirtualResult run_virtual(const std::function<void()>& program, const VirtualOptions& options);

}  // namespace con
