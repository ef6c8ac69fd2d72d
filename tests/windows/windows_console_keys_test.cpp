// The Windows console's key events as the PC's keys, and the file names
// the Windows host never opens: pure, so checked on every host.
#include <gtest/gtest.h>

#include "console/windows/console_keys.h"
#include "console/windows/device_names.h"

namespace {

using con::KeyCode;
using namespace con::windows;
namespace scan = con::scan;

struct KeyCase {
    const char* what;
    ConsoleKeyEvent event;
    KeyCode key;
};

TEST(WindowsConsoleKeys, EventsBecomeThePcsKeys) {
    constexpr std::uint32_t kAltGr = kRightAlt | kLeftCtrl;
    const KeyCase cases[] = {
        {"a letter", {true, 'A', u'a', 0}, KeyCode::character('a')},
        {"a shifted letter", {true, 'A', u'A', kShiftKey}, KeyCode::character('A')},
        {"Enter", {true, 0x0D, u'\r', 0}, KeyCode::character(13)},
        {"Esc", {true, 0x1B, 27, 0}, KeyCode::character(27)},
        {"Backspace", {true, 0x08, 8, 0}, KeyCode::character(8)},
        {"Tab", {true, 0x09, 9, 0}, KeyCode::character(9)},
        {"Shift-Tab is no key", {true, 0x09, 9, kShiftKey}, KeyCode{}},
        {"F1", {true, 0x70, 0, 0}, KeyCode::scan(scan::F1)},
        {"F10", {true, 0x79, 0, 0}, KeyCode::scan(scan::F10)},
        {"F11 is no key", {true, 0x7A, 0, 0}, KeyCode{}},
        {"Up", {true, 0x26, 0, 0}, KeyCode::scan(scan::Up)},
        {"Down", {true, 0x28, 0, 0}, KeyCode::scan(scan::Down)},
        {"Left", {true, 0x25, 0, 0}, KeyCode::scan(scan::Left)},
        {"Right", {true, 0x27, 0, 0}, KeyCode::scan(scan::Right)},
        {"Home", {true, 0x24, 0, 0}, KeyCode::scan(scan::Home)},
        {"End", {true, 0x23, 0, 0}, KeyCode::scan(scan::End)},
        {"PgUp", {true, 0x21, 0, 0}, KeyCode::scan(scan::PgUp)},
        {"PgDn", {true, 0x22, 0, 0}, KeyCode::scan(scan::PgDn)},
        {"Ins", {true, 0x2D, 0, 0}, KeyCode::scan(scan::Ins)},
        {"Del", {true, 0x2E, 0, 0}, KeyCode::scan(scan::Del)},
        {"Ctrl-C", {true, 'C', 3, kLeftCtrl}, KeyCode::character(3)},
        {"Ctrl-Q without its control character", {true, 'Q', 0, kRightCtrl}, KeyCode::character(17)},
        {"Ctrl-J is Enter", {true, 'J', 10, kLeftCtrl}, KeyCode::character(13)},
        {"Alt with a letter is no key", {true, 'X', u'x', kLeftAlt}, KeyCode{}},
        {"AltGr's character", {true, 'Q', u'@', kAltGr}, KeyCode::character('@')},
        {"AltGr's character outside ASCII", {true, 'E', u'\u00e9', kAltGr}, KeyCode::character(0x82)},
        {"a dead key's character", {true, 'E', u'\u00e8', 0}, KeyCode::character(0x8A)},
        {"the dead key itself is no key", {true, 0xDE, 0, 0}, KeyCode{}},
        {"a box glyph", {true, 0, u'\u2554', 0}, KeyCode::character(0xC9)},
        {"a character with no glyph", {true, 0, u'\u20ac', 0}, KeyCode{}},
        {"half of a surrogate pair", {true, 0, 0xD83D, 0}, KeyCode{}},
        {"a key let go", {false, 'A', u'a', 0}, KeyCode{}},
        {"Alt and the keypad's digits, as Alt is let go", {false, 0x12, u'\u00fc', 0}, KeyCode::character(0x81)},
        {"Shift alone", {true, 0x10, 0, kShiftKey}, KeyCode{}},
    };
    for (const KeyCase& c : cases) EXPECT_EQ(console_key(c.event), c.key) << c.what;
}

TEST(WindowsFileNames, DevicesAndOtherFoldersAreRefused) {
    for (const char* name : {"CON", "con", "PRN", "AUX", "NUL", "nul.txt", "CON.cfg.txt", "COM1", "com9.log", "LPT1",
                             "COM0", "lpt0.txt", "lpt9", "NUL ", "CON .txt", "NUL.", "COM\xC2\xB9", "CONIN$", "conout$", "a\\b", "a/b",
                             "C:x.txt", "x.txt:stream", "..\\x.txt"})
        EXPECT_TRUE(unsafe_file_name(name)) << name;
    for (const char* name : {"about.txt", "CONSOLE.TXT", "COM10", "LPT", "COM00", "NULL", "com", "aux1.txt",
                             "con_notes.txt", "caf\xC3\xA9.txt", ".hidden", "x.con"})
        EXPECT_FALSE(unsafe_file_name(name)) << name;
}

}  // namespace
