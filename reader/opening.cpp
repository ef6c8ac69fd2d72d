#include "reader/opening.h"

#include <algorithm>
#include <vector>

#include "console/console.h"
#include "console/files/names.h"
#include "reader/books/book.h"
#include "reader/books/epub_book.h"
#include "reader/books/text_book.h"
#include "reader/config.h"
#include "reader/menumake.h"
#include "reader/titles.h"
#include "reader/vermo.h"
#include "reader/viewer.h"

namespace vermo {

namespace {

constexpr std::string_view kConfigName = "book.cfg";
constexpr std::string_view kPipeName = "standard input";
constexpr std::size_t kMenuWidth = 35;   // characters of a title the menu shows

books::Book g_book;
bool g_model = false;
std::vector<MenuEntry> g_titles;   // every chapter's menu title, as the screen shows it
std::vector<std::string> g_title_texts;   // and its UTF-8 text, where it has one
int g_page = 0;
books::ChapterText g_text;         // the chapter open as INFILE

// A title as the screen's characters: a UTF-8 one decoded as the line
// reader decodes its text, one character for one.
template <std::size_t N>
Bounded<N> screen_text(std::string_view bytes, con::TextEncoding encoding) {
    Bounded<N> out;
    if (encoding != con::TextEncoding::utf8) {
        out = bytes;
        return out;
    }
    char cells[N];
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const con::Decoded d = con::decode_utf8_line(p, p + bytes.size(), cells, N, false, 0);
    out = std::string_view(cells, d.stored);
    return out;
}

bool ends_with_epub(std::string_view name) {
    if (name.size() < 5) return false;
    std::string tail(name.substr(name.size() - 5));
    for (char& c : tail) c = static_cast<char>(upcase(static_cast<std::uint8_t>(c)));
    return tail == ".EPUB";
}

// An EPUB by its name, or by the ZIP archive's first bytes.
bool is_epub(const std::string& dir, const std::string& name) {
    if (ends_with_epub(name)) return true;
    const con::host_files::Handle h = con::host_files::open_regular(dir, name);
    if (h == con::host_files::kNone) return false;
    unsigned char head[4] = {};
    int error = 0;
    const long long n = con::host_files::read_at(h, head, sizeof head, 0, &error);
    con::host_files::close(h);
    return n == 4 && head[0] == 'P' && head[1] == 'K' && head[2] == 3 && head[3] == 4;
}

bool has_config(const std::string& dir) {
    con::InFile probe;
    return probe.open(dir, kConfigName);
}

// The model's book as the reader's state, where GETCFG leaves a BOOK.CFG's.
void take_model() {
    g_model = true;
    CENTER = false;
    MAXLENGTH = 4;
    for (int k = 1; k <= 5; ++k) {
        TITLESTR[k] = "";
        TITLETEXT[k].clear();
    }
    for (std::size_t k = 0; k < g_book.title_lines.size() && k < 5; ++k) {
        TITLESTR[k + 1] = screen_text<34>(g_book.title_lines[k], g_book.encoding);
        if (g_book.encoding == con::TextEncoding::utf8)
            show_own_characters(TITLESTR[k + 1], TITLETEXT[k + 1], g_book.title_lines[k], TITLESTR[k + 1].capacity());
    }
    PADTITLES();   // as GETCFG pads them, before the chapters' widths are known
    g_titles.clear();
    g_title_texts.clear();
    for (const books::Chapter& c : g_book.chapters) {
        // Cut to the right half of the screen, where the menu stands
        // beside the title box.
        MenuEntry title;
        title = books::trim(screen_text<kMenuWidth>(c.title, c.encoding).view());
        std::string text;
        if (c.encoding == con::TextEncoding::utf8) show_own_characters(title, text, books::trim(c.title), kMenuWidth);
        g_titles.push_back(title);
        g_title_texts.push_back(std::move(text));
        if (g_titles.back().size() > MAXLENGTH) MAXLENGTH = static_cast<std::uint8_t>(g_titles.back().size());
    }
    g_page = 0;
    SHOWPAGE(0);
}

// A book that is not there to read: its reason stays in the terminal.
[[noreturn]] void cannot_read(const std::string& message) {
    con::set_parting_line(con::cp437(message));
    EXITPROC(kNoBookStatus);
}

}  // namespace

bool model_book() { return g_model; }
std::size_t model_chapters() { return g_book.chapters.size(); }
int page_count() {
    return std::max(1, static_cast<int>((g_titles.size() + kPageChapters - 1) / kPageChapters));
}
int current_page() { return g_page; }

void OPENBOOK() {
    g_model = false;
    g_book = books::Book{};
    const std::string dir = con::files_folder();
    const std::string& file = con::book_file();
    std::string message;
    bool ok = false;
    if (const auto text = con::book_text()) {
        g_book = books::book_from_text(text, kPipeName);
        ok = true;
    } else if (con::same_ignoring_case(file, kConfigName)) {
        // BOOK.CFG named itself: its folder's book.
        GETCFG();
        ADDCFG();
        return;
    } else if (!file.empty()) {
        ok = is_epub(dir, file) ? books::epub::read_epub(dir, file, g_book, message)
                                : books::read_text_file(dir, file, g_book, message);
    } else if (has_config(dir) || !books::read_text_folder(dir, g_book, message)) {
        // A BOOK.CFG book, or a folder with no book at all: the PC's way,
        // its message for a missing BOOK.CFG included.
        GETCFG();
        ADDCFG();
        return;
    } else {
        ok = true;
    }
    if (!ok) cannot_read(message);
    if (g_book.chapters.empty()) cannot_read("the book holds no chapter");
    take_model();
}

void SHOWPAGE(int page) {
    const bool on_quit = MC == TOTAL && TOTAL > 0;
    g_page = std::clamp(page, 0, page_count() - 1);
    const std::size_t first = static_cast<std::size_t>(g_page) * kPageChapters;
    const std::size_t shown = std::min<std::size_t>(kPageChapters, g_titles.size() - first);
    TOTAL = 0;
    for (std::size_t k = 0; k < shown; ++k) {
        MENUSTR[++TOTAL] = g_titles[first + k];
        MENUTEXT[TOTAL] = g_title_texts[first + k];
    }
    ADDCFG();
    if (on_quit) MC = static_cast<std::int16_t>(TOTAL);
    else if (MC >= TOTAL) MC = static_cast<std::int16_t>(TOTAL - 1);
    if (MC < 1) MC = 1;
}

void PAGEBOX() {
    if (!g_model || page_count() < 2) return;
    const std::size_t first = static_cast<std::size_t>(g_page) * kPageChapters + 1;
    const std::size_t last = first + static_cast<std::size_t>(TOTAL) - 2;
    WHOLEWINDOW();   // framed as the instructions below it
    draw_frame(15, 3, 18, 39);
    Bounded<34> line;
    line = "Page " + std::to_string(g_page + 1) + " of " + std::to_string(page_count()) + ": chapters " +
           std::to_string(first) + "-" + std::to_string(last);
    write_at(16, 5, line);
    write_at(17, 5, "[PgDn] next page, [PgUp] previous");
}

void OPENCHAPTER() {
    const std::size_t index = static_cast<std::size_t>(g_page) * kPageChapters + static_cast<std::size_t>(MC - 1);
    std::string message;
    if (g_text.open(g_book, index, message)) {
        INFILE.open(g_text);
        FIRSTTIME = true;
        FIRSTINFO();
        INFILE.close();
        g_text.close();
        return;
    }
    // As CHECKFILE tells a chapter file that does not open.
    const books::ChapterSource& src = g_book.chapters[index].source;
    const std::string name = src.kind == books::ChapterSource::Kind::text_range ? std::string(kPipeName) : src.file;
    set_window(1, 1, 80, 25);
    con::set_colours(MAINTEXT, MAINBACK);
    con::clear_screen();
    con::write_text("CANNOT READ FILE: ", false);
    con::write_text(con::cp437(name), true);
    con::write_text("", true);
    con::write_text("Perhaps it is missing or misplaced.", true);
    con::write_text("Press any key to return to menu.", true);
    con::write_text("", true);
    con::read_key();
    con::clear_screen();
}

}  // namespace vermo
