// BOOK.CFG: vermo starts on a fuzzed configuration file in the virtual
// platform and must come up in its menu, with the titles, switches, menu
// entries and file names that the file's lines give by the plain model of
// the line rules, and with the titles and entries on the screen.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/screen/unicode_text.h"
#include "console/virtual/virtual_platform.h"
#include "tests/support/fuzz_support.h"
#include "reader/config.h"
#include "reader/menumake.h"
#include "reader/music.h"
#include "reader/vermo.h"
#include "tests/fuzz/text_model.h"

namespace {

struct Book {
    std::string titles[5];       // padded to a common length
    bool sound = true;
    bool center = false;
    std::vector<std::string> entries;   // framed and padded, "QUIT" last
    std::vector<std::string> files;
    // Which title lines and entries are plain ASCII in the file (tabs too).
    bool title_ascii[5] = {};
    std::vector<bool> entry_ascii;
};

bool plain_ascii(std::string_view s) {
    for (char c : s)
        if ((c < 32 && c != '\t') || c > 126) return false;
    return true;
}

std::string blanks(std::size_t n) { return std::string(n, ' '); }

// What start-up must make of the file, from its lines.
Book expected(std::string_view bytes) {
    fuzz::TextModel file(bytes);
    Book b;
    std::size_t width = 4;
    for (int k = 0; k < 5; ++k) {
        std::string& t = b.titles[k];
        const std::uint64_t at = file.tell();
        b.title_ascii[k] = plain_ascii(file.read_line_bytes());
        file.seek(at);
        t = file.read_line(34);
        if (t.size() > width) width = t.size();
    }
    for (std::string& t : b.titles) {
        const std::size_t pad = width - t.size();   // the extra blank goes after
        t = blanks(pad / 2) + t + blanks(pad - pad / 2);
    }
    b.sound = file.read_line(70) != "no sound";
    b.center = file.read_line(70) == "center";
    std::vector<std::string> chapters;
    std::size_t longest = 4;
    for (int line = 0; line < 20; ++line) {
        const std::uint64_t at = file.tell();
        const bool ascii = plain_ascii(file.read_line_bytes());
        file.seek(at);
        std::string t = file.read_line(70).substr(0, 68);
        if (t.empty()) continue;
        if (t.size() > longest) longest = t.size();
        chapters.push_back(t);
        b.entry_ascii.push_back(ascii);
    }
    b.entry_ascii.push_back(true);   // QUIT
    // A code page 437 BOOK.CFG names its files in the PC's 12 characters, a
    // UTF-8 one in up to 255.
    const std::size_t name_length = file.kind().encoding == con::TextEncoding::utf8 ? 255 : 12;
    for (std::size_t k = 0; k < chapters.size(); ++k) b.files.push_back(file.read_line(name_length));
    chapters.push_back("QUIT");
    const std::size_t entry_width = longest + 2;   // at most 70, an entry's capacity
    for (const std::string& c : chapters) {
        const std::size_t pad = entry_width - (c.size() + 2);
        const std::size_t in_front = b.center ? pad / 2 : 0;
        b.entries.push_back(blanks(in_front) + " " + c + " " + blanks(pad - in_front));
    }
    return b;
}

std::string cells(const con::Snapshot& s, int row, int col, std::size_t len) {
    std::string out;
    for (std::size_t i = 0; i < len && col + static_cast<int>(i) <= con::kCols; ++i)
        out += static_cast<char>(s.cell(row, col + static_cast<int>(i)).ch);
    return out;
}

void check_text(const char* what, int k, std::string_view got, const std::string& want) {
    FUZZ_CHECK(got == want, "%s %d is \"%s\", expected \"%s\"", what, k, fuzz::printable(got).c_str(),
               fuzz::printable(want).c_str());
}

fuzz::Scratch& scratch() {
    static fuzz::Scratch s;
    return s;
}

// vermo up to its menu, in the PC's look or where the screen shows every
// script.
con::VirtualResult start(bool pc_look) {
    if (pc_look) ::setenv(con::kPcLookVariable, "1", 1);
    else ::unsetenv(con::kPcLookVariable);
    con::VirtualOptions options;
    options.dir = scratch().path();
    options.keys = "shot";   // a picture of the menu once it waits for a key
    options.settle = con::ms_to_units(1);
    con::VirtualResult r = con::run_virtual(vermo_main, options);
    FUZZ_CHECK(r.error.empty(), "key script: %s", r.error.c_str());
    FUZZ_CHECK(!r.ended && r.exit_code == 124 && r.shots.size() == 2,
               "not waiting in the menu: ended %d, exit code %d, %zu pictures", r.ended, r.exit_code,
               r.shots.size());
    return r;
}

std::string trimmed(std::string_view s) {
    const std::size_t from = s.find_first_not_of(' ');
    if (from == std::string_view::npos) return {};
    return std::string(s.substr(from, s.find_last_not_of(' ') - from + 1));
}

// Where the screen shows every script, a UTF-8 file's titles and entries
// are laid out by their cells, a byte a column: the same entries, files
// and switches as in the PC's look, padded alike, a title of plain ASCII
// the same, and each entry's row holding its bytes.
void check_cells(const Book& want) {
    const con::VirtualResult r = start(false);
    FUZZ_CHECK(vermo::MUSICON == want.sound && vermo::CENTER == want.center, "switches %d %d", vermo::MUSICON,
               vermo::CENTER);
    FUZZ_CHECK(vermo::TOTAL == static_cast<int>(want.entries.size()), "%d entries in cells, expected %zu",
               vermo::TOTAL, want.entries.size());
    for (int k = 1; k < vermo::TOTAL; ++k) check_text("file name in cells", k, vermo::FILENAME[k], want.files[k - 1]);
    for (int k = 1; k <= 5; ++k) {
        FUZZ_CHECK(vermo::TITLESTR[k].size() == vermo::TITLELENGTH, "title %d of %zu columns, not %d", k,
                   vermo::TITLESTR[k].size(), vermo::TITLELENGTH);
        const std::string pc = trimmed(want.titles[k - 1]);
        if (want.title_ascii[k - 1]) check_text("ASCII title in cells", k, trimmed(vermo::TITLESTR[k].view()), pc);
    }
    const std::size_t width = vermo::MENUSTR[1].size();
    const int entry_col = vermo::menu_left() + 1;
    for (int k = 1; k <= vermo::TOTAL; ++k) {
        const std::string_view e = vermo::MENUSTR[k].view();
        FUZZ_CHECK(e.size() == width, "entry %d of %zu columns, the first of %zu", k, e.size(), width);
        const std::string pc = trimmed(want.entries[static_cast<std::size_t>(k - 1)]);
        if (want.entry_ascii[static_cast<std::size_t>(k - 1)]) check_text("ASCII entry in cells", k, trimmed(e), pc);
        const std::size_t from = k == vermo::MC ? 1 : 0;
        check_text("menu row in cells", k,
                   cells(r.shots[0], vermo::PLACE + k, entry_col + static_cast<int>(from), e.size() - from),
                   std::string(e.substr(from)));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    scratch().write("BOOK.CFG", bytes);
    const con::VirtualResult r = start(true);

    const Book want = expected(bytes);
    for (int k = 1; k <= 5; ++k) check_text("title", k, vermo::TITLESTR[k], want.titles[k - 1]);
    FUZZ_CHECK(vermo::TITLELENGTH == want.titles[0].size(), "title length %d", vermo::TITLELENGTH);
    FUZZ_CHECK(vermo::MUSICON == want.sound, "sound %d", vermo::MUSICON);
    FUZZ_CHECK(vermo::CENTER == want.center, "centred %d", vermo::CENTER);
    FUZZ_CHECK(vermo::TOTAL == static_cast<int>(want.entries.size()), "%d entries, expected %zu", vermo::TOTAL,
               want.entries.size());
    for (int k = 1; k <= vermo::TOTAL; ++k) check_text("entry", k, vermo::MENUSTR[k], want.entries[k - 1]);
    for (int k = 1; k < vermo::TOTAL; ++k) check_text("file name", k, vermo::FILENAME[k], want.files[k - 1]);

    // On the screen: the titles in their box (which a menu of titles longer
    // than 35 characters covers), the entries in the menu's.
    const con::Snapshot& menu = r.shots[0];
    const int title_col = (40 - vermo::TITLELENGTH) / 2 + 2;
    if (vermo::MAXLENGTH <= 35) {
        for (int k = 1; k <= 5; ++k)
            check_text("title row", k, cells(menu, 4 + k, title_col, want.titles[0].size()), want.titles[k - 1]);
    }
    const int entry_col = vermo::menu_left() + 1;
    for (int k = 1; k <= vermo::TOTAL; ++k) {
        // The selected entry's first cell is where the cursor rests, in the bar's colours.
        const std::size_t from = k == vermo::MC ? 1 : 0;
        const std::string e = want.entries[static_cast<std::size_t>(k - 1)].substr(from);
        check_text("menu row", k, cells(menu, vermo::PLACE + k, entry_col + static_cast<int>(from), e.size()), e);
    }
    if (fuzz::text_kind(bytes).encoding == con::TextEncoding::utf8) check_cells(want);
    return 0;
}
