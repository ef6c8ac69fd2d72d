#pragma once
// The Linux terminal host (console/linux), at a glance:
//   screen    the 80x25 cells centred in the terminal in the border colour,
//             through terminfo (ncursesw) and our own cell writer
//   keys      the terminal's bytes decoded into PC codes (key_decoder)
//   paste     keys between the bracketed-paste marks flagged as pasted
//   sound     ALSA (alsa_device.cpp) under the sound thread; silent, with
//             the same timing, where there is no device
//   files     POSIX calls (host_files.cpp); uses pipe2, memfd_create and
//             program_invocation_short_name, so Linux only
//   printing  lpr or lp, else PRINTER.TXT (printer*.cpp)
//   signals   an end, a crash, Ctrl-Z and its resume, SIGWINCH: the
//             terminal is always given back (terminal_signals.cpp)
//   resize    redrawn whole, centred; too small a terminal is told
//   blink     blinking cells flipped on the virtual clock's phase
//   not done  mouse, the terminal's own colours beyond its palette
// The real platform: the TextScreen mirrored on the terminal (ncursesw for
// the terminal's description and modes, the cells written by our own
// writer), keys decoded from the terminal's bytes, the monotonic clock, and
// the printer as the system's spooler or a file.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/linux/printer.h"
#include "console/keys/key_decoder.h"
#include "console/host/blocking_platform.h"
#include "console/screen/text_screen.h"

namespace con {

class TermWriter;
struct CellLook;

class TerminalPlatform final : public BlockingPlatform {
public:
    TerminalPlatform();
    ~TerminalPlatform() override;
    TerminalPlatform(const TerminalPlatform&) = delete;
    TerminalPlatform& operator=(const TerminalPlatform&) = delete;

    // Puts the terminal in program mode and installs the signal handlers
    // that restore it.  False, with a one-line message on stderr, when there
    // is no usable terminal.
    bool start(const char* program_name, CtrlC ctrl_c);

    Time now() override;
    std::string directory() override { return directory_; }
    void set_directory(std::string folder) { directory_ = std::move(folder); }
    bool printer_open() override;
    bool printer_write(std::string_view bytes) override;
    bool printer_write_utf8(std::string_view utf8) override { return printer_.write_utf8(utf8); }
    std::string printer_end_job() override;
    [[noreturn]] void finish(int code) override;
    // Puts the terminal back, stops the audio and hands over print jobs;
    // finish() and an exit() from elsewhere both come here.
    void leave();

private:
    void print_last_screen();
    void print_parting_line();
    // As SIGINT would end the program.
    [[noreturn]] void interrupt() override;
    // The terminal is wide enough for the last screen's rows.
    bool wide_enough() const;
    enum class Colours { None, Eight, Sixteen };

    void update_host() override;
    // After a resize or a resume: the terminal set up again and drawn
    // whole.  True when there was either.
    bool catch_up_with_host() override;
    bool draws_unicode() override { return draws_text_; }
    void apply_size();
    // Paints the border; for a full redraw, blanks the whole screen first.
    void paint_border(bool whole_screen);
    void paint_cell(int index, const Cell& cell, bool blink_shown);
    // A cell that holds a character beyond code page 437, where the
    // terminal draws them: the character (a wide one with its right half),
    // else its PC byte's glyph.
    void paint_text(int index, const Cell& cell, bool blink_shown);
    // How the terminal shows a cell's colours; `ch` becomes a blank where
    // they cannot be told apart.
    CellLook look_of(const Cell& cell, char32_t& ch) const;
    void paint_small_message() override;
    // Reads what the terminal sent; the decoder's keys go to keys_in_.
    bool read_input() override;
    // Settles a lone Esc whose wait is over.
    bool expire_keys() override;
    std::optional<Time> key_deadline() const override { return decoder_.deadline(); }
    // The wait ends on input or a signal (the self-pipe).
    bool wait_input(Time wait) override;
    void restore();
    // What a signal writes to put the terminal back: CAN first (it ends any
    // sequence that the interrupted drawing left half-written), the whole
    // screen as the scroll region (`region`), attributes off, cursor shown,
    // the normal screen (or, on a terminal with no screen of its own for the
    // program, a cleared one, so that no half of the program's screen stays).
    void prepare_reset(const std::string& region);

    std::string directory_ = ".";   // where the program's files are looked up
    bool started_ = false;
    bool restored_ = false;
    bool program_mode_ = false;        // the program's screen was entered
    const char* program_name_ = "";
    bool alternate_screen_ = true;     // the terminal keeps its own screen apart
    Time epoch_ = 0;

    // What the terminal shows.
    std::unique_ptr<TermWriter> out_;
    std::string resume_;               // back into program mode after a stop
    std::string paste_on_, paste_off_; // bracketed paste, where the terminal has it
    Colours colours_ = Colours::None;
    bool border_pairs_ = false;        // the border may take bright colours
    std::uint64_t drawn_generation_ = 0;
    std::uint64_t drawn_text_epoch_ = 0;
    bool draws_text_ = false;          // cells beyond code page 437 drawn as themselves
    int drawn_border_ = -1;
    int cursor_row_ = 0, cursor_col_ = 0;

    bool show_last_screen_ = false;    // the program ended itself

    KeyDecoder decoder_;

    HostPrinter printer_;
};

}  // namespace con
