#pragma once
// What the hosts whose waits are real share (the terminal, the Windows
// console): every wait of the program blocks on the host's input until a
// key, a blink or its time, a loop of nothing but key checks is paced
// (PollPacing), the keys read go to the key buffer (a Ctrl-C among them may
// end the program), and while the host's window is too small for the
// screen the program is held at a message.  The host supplies its input,
// its waits and its drawing.
#include <optional>
#include <vector>

#include "console/keys/keycode.h"
#include "console/platform/platform.h"
#include "console/platform/poll_pause.h"
#include "console/screen/drawn_cells.h"

namespace con {

class BlockingPlatform : public Platform {
public:
    bool user_turn() override;
    // The screen is brought up to date as at a key check: a program that
    // discards keys between long stretches of work shows what it is doing.
    void take_arrived_keys() override { user_turn(); }
    // A key check returns at once; a loop of nothing but checks waits a
    // little at each.
    void empty_key_check() override;
    void pass_time(Time until, bool wake_on_key) override;

protected:
    // The host's side.
    // Brings what the host shows up to date (holding the program while the
    // window is small).
    virtual void update_host() = 0;
    // Takes in a change of the window's size (on the terminal, a resume
    // too); true when there was one, and all is drawn again.
    virtual bool catch_up_with_host() = 0;
    virtual void paint_small_message() = 0;
    // Waits at most `wait` (kForever: no limit) for input or the host's
    // wake-up; true when input came.
    virtual bool wait_input(Time wait) = 0;
    // Reads into keys_in_ what has come, without waiting; true when a key
    // did.
    virtual bool read_input() = 0;
    // Settles into keys_in_ a key whose wait is over (a lone Esc); true
    // when it gave one.
    virtual bool expire_keys() { return false; }
    // When a key still being read must be settled, if one is.
    virtual std::optional<Time> key_deadline() const { return std::nullopt; }
    // Ctrl-C as an end: at once, with no last screen.
    [[noreturn]] virtual void interrupt() = 0;

    // Hands keys_in_ to the key buffer (Ctrl-C may end the program).
    void push_keys();
    void hold_while_small();
    // The window is `cols` x `rows` now: the field centred in it, or the
    // window small; all is drawn again.
    void set_window_size(int cols, int rows);

    bool ctrl_c_ends_ = true;
    int rows_ = 0, cols_ = 0;          // the window (the terminal's size)
    int top_ = 0, left_ = 0;           // where the 80 x 25 field starts
    bool small_ = false;               // the window is smaller than 80 x 25
    bool full_redraw_ = true;
    DrawnCells drawn_;
    Time quiet_since_ = 0;             // the last key or change of the screen
    std::vector<KeyCode> keys_in_;     // read and not yet in the key buffer
    std::vector<bool> keys_pasted_;    // per key read: it came in a paste

private:
    // How long an empty key check or poll waits for a key.
    Time poll_pause(Time now) const;

    PollPacing pacing_;
};

}  // namespace con
