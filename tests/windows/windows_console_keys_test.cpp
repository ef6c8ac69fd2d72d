// The Windows console's key events as the PC's keys, the screen's cells as
// the console's, and the file names the Windows host never opens: pure, so
// checked on every host.
#include <gtest/gtest.h>

#include "console/screen/text_screen.h"
#include "console/windows/console_cells.h"
#include "console/windows/console_keys.h"
#include "console/windows/device_names.h"

namespace {

using con::KeyCode;
using namespace con::windows;
namespace scan = con::scan;

// One row of the table below. The event's fields stand in the order pressed or let go, virtual key
// code, character, modifier bits, and an empty KeyCode{} as the key means that the event must
// produce nothing.
struct KeyCase {
    const char* what;
    ConsoleKeyEvent event;
    KeyCode key;
};

// The table pins down which part of an event decides. Keys without a character, such as F1, go by
// their virtual key code, while a character that Windows supplies counts even when the key code is
// 0 or belongs to another key.
TEST(WindowsConsoleKeys, EventsBecomeThePcsKeys) {
    // Windows reports AltGr as right Alt together with left Ctrl. The decoder has to tell this
    // pair from a plain Ctrl or Alt, or AltGr-Q would come out as Ctrl-Q (17) instead of '@'.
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
        {"a character beyond the code page, whole", {true, 0, u'\u20ac', 0}, KeyCode::unicode(254, U'\u20ac')},
        {"a Cyrillic letter", {true, 0xBA, u'\u0436', 0}, KeyCode::unicode(254, U'\u0436')},
        {"a letter the code page has without its mark", {true, 'C', u'\u010d', 0}, KeyCode::unicode('c', U'\u010d')},
        {"an input method's character", {true, 0xE7, u'\u4e2d', 0}, KeyCode::unicode(254, U'\u4e2d')},
        {"a character its two halves made", {true, 0xE7, U'\U0001F600', 0}, KeyCode::unicode(254, U'\U0001F600')},
        {"half of a surrogate pair", {true, 0, 0xD83D, 0}, KeyCode{}},
        {"a key let go", {false, 'A', u'a', 0}, KeyCode{}},
        {"Alt and the keypad's digits, as Alt is let go", {false, 0x12, u'\u00fc', 0}, KeyCode::character(0x81)},
        {"Shift alone", {true, 0x10, 0, kShiftKey}, KeyCode{}},
    };
    // The label is streamed into the failure message, since the loop gives every row the same
    // source line.
    for (const KeyCase& c : cases) EXPECT_EQ(console_key(c.event), c.key) << c.what;
}

// The joiner keeps a high half between calls, so the order of the calls below is part of the test.
// A result of 0 means that there is no character to pass on yet, or none at all.
TEST(WindowsConsoleKeys, SurrogatePairsAreJoined) {
    SurrogateJoin pairs;
    EXPECT_EQ(pairs.join(u'a'), U'a');
    // The high half gives 0x3D and the low half 0x200 above their bases: 0x10000 + (0x3D << 10) +
    // 0x200 = 0x1F600.
    EXPECT_EQ(pairs.join(0xD83D), 0u);
    EXPECT_EQ(pairs.join(0xDE00), U'\U0001F600');
    // A half without its other is no character, and spoils nothing after.
    EXPECT_EQ(pairs.join(0xDE00), 0u);
    // A high half followed by an ordinary letter is dropped and the letter comes through. The low
    // half after it then finds nothing to join.
    EXPECT_EQ(pairs.join(0xD83D), 0u);
    EXPECT_EQ(pairs.join(u'\u0436'), U'\u0436');
    EXPECT_EQ(pairs.join(0xDE00), 0u);
}

// Row 1 of a screen: "A╔", Ж, а with a combining acute, 中 (wide), 😀
// (wide, beyond the BMP), then a blinking Ж.
con::TextScreen unicode_row() {
    // Writing starts at the top left of a new screen, so the cells are: 0 A, 1 the box corner, 2
    // Ж, 3 а with its mark, 4-5 the wide 中, 6-7 the wide emoji, 8 the blinking Ж. The tests below
    // rely on these indexes.
    con::TextScreen s;
    s.set_colours(14, 1);
    s.write_text("A\xC9", false);
    s.write_char("\u0416", 254, false);
    s.write_char("\u0430\u0301", 254, false);
    s.write_char("\u4e2d", 254, true);
    s.write_char("\U0001F600", 254, true);
    // Adding 16 to the foreground colour makes the text blink; the colour itself stays 14.
    s.set_colours(14 + 16, 1);
    s.write_char("\u0416", 254, false);
    return s;
}

// Each cell is checked under both ways of marking a wide character: flags on the lead and the
// trail, or an unflagged lead with a zero-width space as its trail.
TEST(WindowsConsoleCells, CharactersInTheirCellsWideOnesAsTheConsoleTakesThem) {
    const con::TextScreen s = unicode_row();
    // Background 1 in the high four bits and foreground 14 in the low four: 1 * 16 + 14 = 0x1e.
    // The blinking cell 8 expects the same value, so blinking does not show in the attribute.
    constexpr std::uint16_t a = 0x1e;
    struct Case {
        int index;
        ConsoleCell windows, wine;
    };
    const Case cases[] = {
        {0, {u'A', a}, {u'A', a}},
        {1, {u'\u2554', a}, {u'\u2554', a}},
        {2, {u'\u0416', a}, {u'\u0416', a}},
        {3, {u'\u0430', a}, {u'\u0430', a}},   // the mark has no place in a console cell
        {4, {u'\u4e2d', a | kLeadingCell}, {u'\u4e2d', a}},
        {5, {u'\u4e2d', a | kTrailingCell}, {u'\u200b', a}},
        {6, {u'\u25a0', a}, {u'\u25a0', a}},   // beyond the BMP: the PC's ■ and a blank
        {7, {u' ', a}, {u' ', a}},
        {8, {u'\u0416', a}, {u'\u0416', a}},
        {9, {u' ', 0x07}, {u' ', 0x07}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(console_cell(s, c.index, true, WideCells::Flagged), c.windows) << "cell " << c.index;
        EXPECT_EQ(console_cell(s, c.index, true, WideCells::ZeroWidthTrail), c.wine) << "cell " << c.index;
    }
    // In the hidden half of the blink the character becomes a space but the cell keeps its
    // colours.
    EXPECT_EQ(console_cell(s, 8, false, WideCells::Flagged), (ConsoleCell{u' ', a}));
    // The last screen as text: a wide character's lead writes both columns.
    std::u16string text;
    // console_char gives 0 for the trail of 中, which is skipped, so nine cells make eight
    // characters. The emoji's second cell is a real blank and stays in the text.
    for (int i = 0; i < 9; ++i)
        if (const char16_t ch = console_char(s, i)) text += ch;
    EXPECT_EQ(text, u"A\u2554\u0416\u0430\u4e2d\u25a0 \u0416");
}

// The check looks at the name alone and opens nothing. Besides device names it refuses both kinds
// of slash and the colon, which would lead to another folder, a drive or a stream.
TEST(WindowsFileNames, DevicesAndOtherFoldersAreRefused) {
    // Case, extensions and trailing spaces or dots do not hide a device: "CON.cfg.txt" is judged
    // by what stands before its first dot.
    for (const char* name : {"CON", "con", "PRN", "AUX", "NUL", "nul.txt", "CON.cfg.txt", "COM1", "com9.log", "LPT1",
                             "COM0", "lpt0.txt", "lpt9", "NUL ", "CON .txt", "NUL.", "COM\xC2\xB9", "CONIN$", "conout$", "a\\b", "a/b",
                             "C:x.txt", "x.txt:stream", "..\\x.txt"})
        EXPECT_TRUE(unsafe_file_name(name)) << name;
    // Near misses that must stay usable: COM or LPT needs exactly one digit after it, a longer
    // word such as CONSOLE is no device, and a device name as the extension does no harm.
    for (const char* name : {"about.txt", "CONSOLE.TXT", "COM10", "LPT", "COM00", "NULL", "com", "aux1.txt",
                             "con_notes.txt", "caf\xC3\xA9.txt", ".hidden", "x.con"})
        EXPECT_FALSE(unsafe_file_name(name)) << name;
}

}  // namespace
