#include "reader/config.h"

#include <algorithm>
#include <string>

#include "console/console.h"
#include "reader/menumake.h"
#include "reader/music.h"
#include "reader/titles.h"
#include "reader/vermo.h"
#include "reader/viewer.h"

namespace vermo {

namespace {

constexpr std::string_view kConfigName = "book.cfg";
constexpr std::size_t kTitleKept = 68;   // characters of a chapter title kept

// A failing disc under BOOK.CFG: the run stops at once, and the host's error
// number is both shown and the exit code.
void check_config_read() {
    const int error = INFILE.error();
    if (error == 0) return;
    const int code = error > 0 && error < 256 ? error : 255;
    set_window(1, 1, 80, 25);
    con::set_colours(15, 0);
    con::clear_screen();
    con::write_text("I/O error " + std::to_string(code) + " reading BOOK.CFG", true);
    con::end_program(code);
}

template <std::size_t N>
void read_config_line(Bounded<N>& s) {
    read_into(s);
    check_config_read();
}

// read_config_line, and the line's UTF-8 text where BOOK.CFG is UTF-8 (the
// screen may show its characters the code page lacks), else nothing.
template <std::size_t N>
std::string read_config_text(Bounded<N>& s) {
    if (INFILE.encoding() != con::TextEncoding::utf8) {
        read_config_line(s);
        return std::string();
    }
    // Enough bytes for the most columns a title keeps, whatever its
    // characters and marks.
    constexpr std::size_t kTitleBytes = 1024;
    const std::uint64_t start = INFILE.tell();
    std::string text = INFILE.read_line_bytes(kTitleBytes);
    check_config_read();
    INFILE.seek(start);
    read_config_line(s);
    return text;
}

// Chapter k's file name: its bytes for the look-up, then the same line
// again, decoded, for the screen.
// A BOOK.CFG of code page 437 names its files in the PC's 12 characters (a
// longer line's whole name is kept aside for a file of today, FILELONG); a
// UTF-8 one, of today, in up to the host's 255.
void read_file_name(int k) {
    const bool today = INFILE.encoding() == con::TextEncoding::utf8;
    const std::size_t chars = today ? kLongName : kPCName;
    const std::uint64_t start = INFILE.tell();
    std::string whole = INFILE.read_line_bytes(kLongName);
    check_config_read();
    FILELONG[k] = today || whole.size() <= kPCName ? std::string() : whole;
    if (!today) whole.resize(std::min(whole.size(), kPCName));
    FILEBYTES[k] = std::move(whole);
    INFILE.seek(start);
    FILENAME[k].set_size(INFILE.read_line(FILENAME[k].buffer(), chars));
    check_config_read();
}

}  // namespace

void GETCFG() {
    CC = 1;
    MAXLENGTH = 4;
    FILENAME[1] = kConfigName;
    FILEBYTES[1] = kConfigName;
    CHECKFILE();

    for (int k = 1; k <= 5; ++k) {
        TITLETEXT[k].clear();
        show_own_characters(TITLESTR[k], TITLETEXT[k], read_config_text(TITLESTR[k]), TITLESTR[k].capacity());
    }
    PADTITLES();

    read_config_line(TEMPSTR);
    if (TEMPSTR == "no sound") MUSICON = false;
    read_config_line(TEMPSTR);
    CENTER = TEMPSTR == "center";

    TOTAL = 0;
    for (int line = 0; line < kMaxChapters; ++line) {
        std::string text = read_config_text(TEMPSTR);
        if (TEMPSTR.empty()) continue;
        ++TOTAL;
        MENUSTR[TOTAL] = TEMPSTR.view().substr(0, kTitleKept);
        MENUTEXT[TOTAL].clear();
        show_own_characters(MENUSTR[TOTAL], MENUTEXT[TOTAL], text, kTitleKept);
        if (MENUSTR[TOTAL].size() > MAXLENGTH) MAXLENGTH = static_cast<std::uint8_t>(MENUSTR[TOTAL].size());
    }
    for (int k = 1; k <= TOTAL; ++k) read_file_name(k);
}

void PADTITLES() {
    TITLELENGTH = MAXLENGTH;
    for (int k = 1; k <= 5; ++k)
        if (TITLESTR[k].size() > TITLELENGTH) TITLELENGTH = static_cast<std::uint8_t>(TITLESTR[k].size());
    for (int k = 1; k <= 5; ++k) {
        while (TITLESTR[k].size() < TITLELENGTH) {
            TITLESTR[k].append(' ');
            if (TITLESTR[k].size() < TITLELENGTH) TITLESTR[k].prepend(' ');
        }
    }
}

void ADDCFG() {
    ++TOTAL;
    MENUSTR[TOTAL] = "QUIT";
    MENUTEXT[TOTAL].clear();
    const int entries = TOTAL;
    for (int k = 1; k <= entries; ++k) {
        MenuEntry framed;
        framed.append(' ');
        for (char c : MENUSTR[k].view()) framed.append(c);
        framed.append(' ');
        MENUSTR[k] = framed;
        TOTAL = k;   // LENGTHEN works on entry TOTAL
        LENGTHEN();
    }
    TOTAL = entries;
}

// Pads entry TOTAL to MAXLENGTH + 2.  The entry's capacity is that width for
// the longest titles too, so the padding always ends.
void LENGTHEN() {
    MenuEntry& entry = MENUSTR[TOTAL];
    // With MAXLENGTH 10 the width is 12: " QUIT " gains six blanks, all on the right, or three on
    // either side when CENTER.
    std::size_t width = static_cast<std::size_t>(MAXLENGTH) + 2;
    if (width > MenuEntry::capacity()) width = MenuEntry::capacity();
    while (entry.size() < width) {
        entry.append(' ');
        if (CENTER && entry.size() < width) entry.prepend(' ');
    }
}

void CHECKFILE() {
    const auto& name = FILENAME[CC];
    const bool config = name == kConfigName;
    // The PC's name first; a longer name of today only where no file has
    // the PC's, so a PC book opens exactly what it did.
    if (INFILE.open(con::files_folder(), FILEBYTES[CC]) ||
        (!FILELONG[CC].empty() && INFILE.open(con::files_folder(), FILELONG[CC]))) {
        if (!config) {
            FIRSTTIME = true;
            FIRSTINFO();
        }
        return;
    }
    set_window(1, 1, 80, 25);
    con::set_colours(MAINTEXT, MAINBACK);
    con::clear_screen();
    con::write_text("CANNOT READ FILE: ", false);
    con::write_text(name, true);
    con::write_text("", true);
    con::write_text("Perhaps it is missing or misplaced.", true);
    if (!config) {
        con::write_text("Press any key to return to menu.", true);
        con::write_text("", true);
        con::read_key();
        con::clear_screen();
        return;
    }
    con::set_colours(15, 0);
    con::clear_screen();
    con::write_text("", true);
    constexpr std::string_view kMissing = "Cannot find file BOOK.CFG, which is essential.";
    con::write_text(kMissing, true);
    con::write_text("Press any key to return to DOS", true);
    con::read_key();
    // The screen is cleared as the program ends; the reason stays in the
    // terminal.
    // An installed reader also tells where its sample book is.
    const std::string sample = con::sample_book_folder();
    con::set_parting_line(sample.empty() ? std::string(kMissing)
                                         : std::string(kMissing) + " A sample book is in " + con::cp437(sample));
    EXITPROC(kNoBookStatus);
}

}  // namespace vermo
