// The help screen: the keys of the viewer in a blue frame, until a key.
#include <iterator>
#include <string>

#include "console/console.h"
#include "reader/menumake.h"
#include "reader/music.h"
#include "reader/printing.h"
#include "reader/viewer.h"

namespace vermo {

namespace {

constexpr int kBrightWhite = 15, kBlue = 1, kBlack = 0;

// There are 22 rows, as many as PLAINBOX's inner window has (2 to 23); one more would scroll the
// first away. The window is 78 columns wide.
constexpr std::string_view kHelpRows[] = {
    "              WRITER'S VERMO   -   written by the vermo developers",
    " _______________________________ HELP SCREEN _______________________________",
    " The Following keys do:",
    "",
    " [Pg Up], [Pg Dn], [Home], [End], & arrow keys : Scrolling",
    "",
    " [Esc] : To Exit chapter or Exit to DOS",
    "",
    " [F1] : Help, This screen",
    "",
    " [S] : Search for a particular word or phrase",
    "",
    " [P] : Print file to paper",
    "",
    " [F3] through [F10] or Left & Right Arrows : Change colors",
    "",
    " [1] through [9]  Autoscroll at various speeds. (Try it!) Any key to stop",
    "",
    " [T] : Turn off/on sound",
    "",
    "",
    "                                                Press any key to continue",
};

}  // namespace

void PLAINBOX() {
    WHOLEWINDOW();
    con::set_colours(kBrightWhite, kBlue);
    con::clear_screen();
    draw_frame(1, 1, 24, 80);
    // Row 25 becomes a window of its own so that the black clear leaves the blue frame above it
    // intact.
    set_window(1, 25, 80, 25);
    con::set_colours(kBrightWhite, kBlack);
    con::clear_screen();
    set_window(2, 2, 79, 23);
    con::set_colours(kBrightWhite, kBlue);
}

void HELP() {
    SOUNDUP();
    PLAINBOX();
    const std::size_t rows = std::size(kHelpRows);
    // The last row gets no line end, which would scroll the full window by one.
    for (std::size_t i = 0; i < rows; ++i) con::write_text(kHelpRows[i], i + 1 < rows);
    // Keys typed before the text was up would otherwise close it at once.
    DISCARDKEYS();
    U = con::read_key();
    // The key that closes the help is dropped: left in U, a 5 would count as an autoscroll digit.
    U = kNoKey;
    con::clear_screen();
    SOUNDUP();
    con::set_colours(MAINTEXT, MAINBACK);
    set_window(1, 1, 80, 24);
    MENUBAR();
    con::clear_screen();
}

}  // namespace vermo
