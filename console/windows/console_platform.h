#pragma once
// The Windows console host (console/windows), at a glance:
//   screen    the cells of a screen buffer of the programs' own, cell for
//             cell, centred in the border colour
//   keys      console input events, virtual-key codes to PC codes
//             (console_keys.cpp)
//   paste     a batch of typed characters in one read, marked as pasted
//   sound     waveOut (wave_device.cpp) under the sound thread
//   files     the wide API, UTF-16 at the calls, device names and reparse
//             points refused (host_files.cpp, device_names.cpp)
//   printing  the Windows spooler, else PRINTER.TXT (printer.cpp)
//   control   Ctrl-C (a key where the program reads it), Ctrl-Break and a
//             closed window end the run; a crash gives the console back
//   resize    a buffer-size event redraws the screen whole; too small a
//             window is told
//   blink     blinking cells flipped on the clock's phase
//   not done  mouse, the legacy console's own blink attribute
// The Windows console platform.  The console's cells are the PC text
// screen's own model (a character and a 4+4-bit attribute), so the
// TextScreen is mirrored on a screen buffer of the programs' own, cell for
// cell, centred in the border colour; keys come from the console's input
// events; every wait blocks on the input handle; the clock is the
// performance counter; the printer is the Windows spooler or PRINTER.TXT.
#include <windows.h>

#include <atomic>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/host/blocking_platform.h"
#include "console/windows/console_cells.h"
#include "console/windows/console_keys.h"
#include "console/windows/printer.h"

namespace con::windows {

class ConsolePlatform final : public BlockingPlatform {
public:
    ConsolePlatform() = default;
    ConsolePlatform(const ConsolePlatform&) = delete;
    ConsolePlatform& operator=(const ConsolePlatform&) = delete;

    // Takes the console: a screen buffer of the programs' own, the input
    // modes, the handler for Ctrl-C, Ctrl-Break and closing.  False, with a
    // one-line message on stderr, when there is no console.
    bool start(const char* program_name, CtrlC ctrl_c);

    Time now() override;
    std::string directory() override { return directory_; }
    void set_directory(std::string folder) { directory_ = std::move(folder); }
    // The console takes UTF-16: every character of the BMP is drawn.
    bool draws_unicode() override { return true; }
    bool printer_open() override { return printer_.open(); }
    bool printer_write(std::string_view bytes) override { return printer_.write(bytes); }
    std::string printer_end_job() override { return printer_.end_job(); }
    [[noreturn]] void finish(int code) override;
    // Gives the user's screen buffer and modes back, stops the audio and
    // ends print jobs; finish() and an exit() from elsewhere come here.
    void leave();
    // The user's screen buffer and input modes back, as they were.
    void give_console_back();
    // Puts a typed Ctrl-C into the console's input, from the handler's
    // thread.
    void type_ctrl_c();
    // The end a console control event asks for (130 for Ctrl-C and
    // Ctrl-Break, 129 for a closed window), from the handler's thread when
    // the program's own has not ended the run within a second.
    void control_end(int code);

private:
    void update_host() override;
    // The window's size now; true when it changed.
    bool catch_up_with_host() override;
    void paint_border();
    void paint_small_message() override;
    // Writes the cells of row `row` (0-based, field) from col0 to col1.
    void write_span(int row, int col0, int col1);
    void show_cursor();
    // Reads the console's input events.
    bool read_input() override;
    // The wait ends on input or a control event.
    bool wait_input(Time wait) override;
    [[noreturn]] void interrupt() override { end_at_once(130); }
    [[noreturn]] void end_at_once(int code);
    void print_last_screen();
    void print_parting_line();

    std::string directory_ = ".";
    const char* program_name_ = "";
    bool started_ = false;
    std::atomic<bool> restored_{false};   // the console given back, by whichever thread came first
    bool show_last_screen_ = false;

    HANDLE in_ = INVALID_HANDLE_VALUE;
    HANDLE user_out_ = INVALID_HANDLE_VALUE;   // the buffer the user had
    HANDLE out_ = INVALID_HANDLE_VALUE;        // the programs' own
    DWORD saved_in_mode_ = 0;
    DWORD saved_out_mode_ = 0;
    WORD saved_attributes_ = 0x07;
    CONSOLE_CURSOR_INFO saved_cursor_{25, TRUE};
    LARGE_INTEGER frequency_{};
    LARGE_INTEGER epoch_{};

    std::vector<CHAR_INFO> field_ = std::vector<CHAR_INFO>(kRows * kCols);
    std::uint64_t drawn_generation_ = 0;
    std::uint64_t drawn_text_epoch_ = 0;
    int drawn_border_ = -1;
    WideCells wide_cells_ = WideCells::Flagged;
    SurrogateJoin surrogates_;
    int cursor_row_ = 0, cursor_col_ = 0;
    int cursor_shown_ = -1;      // as last set: -1 unknown

    WindowsPrinter printer_;
};

}  // namespace con::windows
