#pragma once
// The Windows console platform.  The console's cells are the PC text
// screen's own model (a character and a 4+4-bit attribute), so the
// TextScreen is mirrored on a screen buffer of the programs' own, cell for
// cell, centred in the border colour; keys come from the console's input
// events; every wait blocks on the input handle; the clock is the
// performance counter; the printer is the Windows spooler or PRINTER.TXT.
#include <windows.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/keys/keycode.h"
#include "console/platform/platform.h"
#include "console/platform/poll_pause.h"
#include "console/screen/drawn_cells.h"
#include "console/windows/printer.h"

namespace con::windows {

class ConsolePlatform final : public Platform {
public:
    ConsolePlatform() = default;
    ConsolePlatform(const ConsolePlatform&) = delete;
    ConsolePlatform& operator=(const ConsolePlatform&) = delete;

    // Takes the console: a screen buffer of the programs' own, the input
    // modes, the handler for Ctrl-C, Ctrl-Break and closing.  False, with a
    // one-line message on stderr, when there is no console.
    bool start(const char* program_name, CtrlC ctrl_c);

    Time now() override;
    bool user_turn() override;
    void take_arrived_keys() override { user_turn(); }
    void empty_key_check() override;
    void pass_time(Time until, bool wake_on_key) override;
    std::string directory() override { return directory_; }
    void set_directory(std::string folder) { directory_ = std::move(folder); }
    bool printer_open() override { return printer_.open(); }
    bool printer_write(std::string_view bytes) override { return printer_.write(bytes); }
    std::string printer_end_job() override { return printer_.end_job(); }
    [[noreturn]] void finish(int code) override;
    // Gives the user's screen buffer and modes back, stops the audio and
    // ends print jobs; finish() and an exit() from elsewhere come here.
    void leave();
    // The user's screen buffer and input modes back, as they were.
    void give_console_back();
    // The end a console control event asks for (130 for Ctrl-C and
    // Ctrl-Break, 129 for a closed window), from the handler's thread.
    void control_end(int code);

private:
    void update_console();
    // The window's size now; true when it changed (all is drawn again).
    bool check_size();
    void paint_border();
    void paint_small_message();
    void hold_while_small();
    // Writes the cells of row `row` (0-based, field) from col0 to col1.
    void write_span(int row, int col0, int col1);
    void show_cursor();
    // Reads the events that have come, without waiting; true when a key did.
    bool read_input();
    // Hands the keys read to the key buffer (Ctrl-C may end the program).
    void push_keys();
    // Waits at most `wait` (kForever: no limit) for input or a control
    // event; true when input came.
    bool wait_input(Time wait);
    Time poll_pause(Time now) const;
    [[noreturn]] void end_at_once(int code);
    void print_last_screen();
    void print_parting_line();

    std::string directory_ = ".";
    const char* program_name_ = "";
    bool ctrl_c_ends_ = true;
    bool started_ = false;
    bool restored_ = false;
    bool show_last_screen_ = false;

    HANDLE in_ = INVALID_HANDLE_VALUE;
    HANDLE user_out_ = INVALID_HANDLE_VALUE;   // the buffer the user had
    HANDLE out_ = INVALID_HANDLE_VALUE;        // the programs' own
    DWORD saved_in_mode_ = 0;
    UINT saved_output_cp_ = 0;
    LARGE_INTEGER frequency_{};
    LARGE_INTEGER epoch_{};

    int rows_ = 0, cols_ = 0;    // the window
    int top_ = 0, left_ = 0;     // where the 80 x 25 field starts
    bool small_ = false;
    bool full_redraw_ = true;
    DrawnCells drawn_;
    std::vector<CHAR_INFO> field_ = std::vector<CHAR_INFO>(kRows * kCols);
    std::uint64_t drawn_generation_ = 0;
    int drawn_border_ = -1;
    int cursor_row_ = 0, cursor_col_ = 0;
    int cursor_shown_ = -1;      // as last set: -1 unknown

    Time quiet_since_ = 0;       // the last key or change of the screen
    PollPacing pacing_;
    std::vector<KeyCode> keys_in_;      // read and not yet in the key buffer
    std::vector<bool> keys_pasted_;

    WindowsPrinter printer_;
};

}  // namespace con::windows
