#pragma once
// The web page host (console/web, with the page's own files in web/), at
// a glance:
//   screen    a canvas painted from the cells (screen_painter.cpp) and a
//             text mirror of them
//   keys      the page's key events and touch keys mapped to PC codes
//             (key_map.cpp)
//   paste     the page's paste event, its text as pasted keys
//   sound     the sound player on the audio clock (sound_clock.cpp), its
//             tones to the audio worklet (synth_exports.cpp); silent with
//             the same timing until the browser allows audio
//   files     the sample book built in, a chosen book's File objects read
//             in slices (host_files.cpp)
//   printing  a print job becomes a PRINTER.TXT download
//   signals   none: closing the page ends everything; no threads
//   resize    the page fits the canvas to the window and repaints it
//   blink     blinking cells flipped on the program clock's phase
//   not done  the command line (the page's address chooses the program)
// The web platform: the programs compiled to WebAssembly on a web page.
// The screen goes to the page's canvas and its text mirror, the keys come
// from the page's key events, every wait gives the browser its turn
// (Asyncify suspends the program until a timer or a key), the sound player
// runs on the audio clock and its tones go to the page's audio worklet, and
// a print job becomes a PRINTER.TXT download.  The page's side is web/.
#include <string>
#include <string_view>
#include <vector>

#include "console/platform/platform.h"
#include "console/platform/poll_pause.h"
#include "console/web/program_clock.h"
#include "console/web/screen_painter.h"
#include "console/web/sound_clock.h"

namespace con::web {

class WebPlatform final : public Platform {
public:
    explicit WebPlatform(std::string directory) : directory_(std::move(directory)) {}

    Time now() override;
    bool user_turn() override;
    void take_arrived_keys() override { user_turn(); }
    void empty_key_check() override;
    void pass_time(Time until, bool wake_on_key) override;
    std::string directory() override { return directory_; }
    bool printer_open() override { return true; }
    // The canvas draws every character in the system's fonts.
    bool draws_unicode() override { return true; }
    bool printer_write(std::string_view bytes) override;
    std::string printer_end_job() override;
    [[noreturn]] void finish(int code) override;

    // A change of the tone generator, from a tick or from the program.
    void tone_changed(unsigned hz, unsigned divisor);

private:
    void update_page();
    // Keys the page has taken since the last look go into the key buffer;
    // true when any came.
    bool take_keys();
    // The page's clock (performance.now()).
    static Time page_now();
    // Runs the sound ticks that program time `upto` has reached.
    void drive_sound(Time upto);
    // Suspends the program for `wait` of the page's clock (kForever: no
    // limit), ended early by a key when wake_on_key.
    void sleep(Time wait, bool wake_on_key);
    // How long an empty poll waits for a key.
    Time poll_pause(Time now) const;

    std::string directory_;
    ScreenPainter painter_;
    std::vector<float> ops_;
    std::vector<int> rows_;
    std::string texts_;              // the paint's texts, '\n' after each
    ProgramClock program_clock_;
    SoundClock clock_;
    std::uint64_t ticks_done_ = 0;
    bool in_tick_ = false;
    Time tick_at_ = 0;               // program time of the tick being run
    Time quiet_since_ = 0;           // the last key or change of the screen
    Time last_yield_ = 0;            // when the browser last had its turn
    Time last_drive_ = 0;            // when the player's ticks last ran
    PollPacing pacing_;
    // What the last paint drew: the screen's generation, its border, the
    // cursor's place (-1 hidden) and the blink's phase.  A look at an
    // unchanged screen (a long search looks for keys every few hundred
    // lines) paints nothing and costs nothing.
    struct Painted {
        std::uint64_t generation = ~std::uint64_t{0};
        int border = -1, cursor = -1;
        bool phase = true;
        bool operator==(const Painted&) const = default;
    };
    Painted painted_;
    std::string job_;                // the print job, as the download's text
};

// Runs a program on the page, in `directory`; does not return.
[[noreturn]] void run_web(ProgramMain main, const std::string& directory);

}  // namespace con::web
