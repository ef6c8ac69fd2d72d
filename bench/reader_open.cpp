// Opening a book to its menu: vermo's own start-up (its book opened by
// OPENBOOK, the menu drawn) run on the virtual platform until the menu waits
// for a key, for a generated EPUB of about 10 MB (400 deflated chapters of
// varied prose, titled by its navigation document) and a generated text
// file of about 100 MB (2,000 "CHAPTER N." headings); beside the time to
// read each file once, block by block, in this process, and `cat FILE` to
// /dev/null, in the same run.
//
//   bench_reader_open [TEXT_MEGABYTES [EPUB_MEGABYTES [RUNS]]]   (default 100, 10, 5)
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "console/virtual/virtual_platform.h"
#include "figures.h"
#include "long_book.h"
#include "reader/vermo.h"
#include "tests/reader/books/zip_maker.h"

namespace {

// Words drawn at random, so that the chapters pack as prose does, not as
// one repeated line.
std::string prose(std::mt19937& rng, std::size_t bytes) {
    static const char* const kWords[] = {
        "harbour", "boat",  "tide",   "rope",  "salt",   "gull", "lamp",    "morning", "the",     "a",
        "of",      "and",   "came",   "went",  "slowly", "grey", "northern", "wind",   "quay",    "keeper",
        "log",     "wrote", "anchor", "sails", "light",  "fog",  "evening", "nets",    "herring", "storm"};
    std::uniform_int_distribution<std::size_t> pick(0, std::size(kWords) - 1);
    std::string out = "<p>";
    while (out.size() < bytes) {
        out += kWords[pick(rng)];
        out += pick(rng) % 9 == 0 ? ".</p>\n<p>" : " ";
    }
    return out + "</p>";
}

std::uint64_t write_epub(const std::string& path, std::uint64_t bytes) {
    std::mt19937 rng(7);
    const int chapters = 400;
    std::string manifest, spine, nav;
    std::vector<zipmaker::Entry> entries = {
        {"mimetype", "application/epub+zip", false},
        {"META-INF/container.xml",
         "<?xml version=\"1.0\"?><container version=\"1.0\" "
         "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\"><rootfiles><rootfile "
         "full-path=\"OPS/book.opf\" media-type=\"application/oebps-package+xml\"/></rootfiles></container>"}};
    // These words pack to about a fifth: each chapter's text five times its share.
    const std::size_t per_chapter = static_cast<std::size_t>(bytes / chapters) * 52 / 10;
    for (int k = 1; k <= chapters; ++k) {
        const std::string id = "c" + std::to_string(k);
        manifest += "<item id=\"" + id + "\" href=\"" + id + ".xhtml\" media-type=\"application/xhtml+xml\"/>";
        spine += "<itemref idref=\"" + id + "\"/>";
        nav += "<li><a href=\"" + id + ".xhtml\">Chapter " + std::to_string(k) + "</a></li>";
        entries.push_back({"OPS/" + id + ".xhtml",
                           "<?xml version=\"1.0\"?><html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>x"
                           "</title></head><body><h1>Chapter " +
                               std::to_string(k) + "</h1>" + prose(rng, per_chapter) + "</body></html>"});
    }
    entries.push_back({"OPS/book.opf",
                       "<?xml version=\"1.0\"?><package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\">"
                       "<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>A Large Book</dc:title>"
                       "<dc:creator>Nobody</dc:creator></metadata><manifest>"
                       "<item id=\"nav\" href=\"nav.xhtml\" media-type=\"application/xhtml+xml\" properties=\"nav\"/>" +
                           manifest + "</manifest><spine>" + spine + "</spine></package>"});
    entries.push_back({"OPS/nav.xhtml",
                       "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:epub=\"http://www.idpf.org/2007/ops\">"
                       "<body><nav epub:type=\"toc\"><ol>" +
                           nav + "</ol></nav></body></html>"});
    const std::string zip = zipmaker::archive(entries);
    std::ofstream(path, std::ios::binary) << zip;
    return zip.size();
}

// vermo's start-up to its menu: the run ends as the menu waits for a key.
bool open_to_menu(const std::string& dir, const std::string& file) {
    con::VirtualOptions o;
    o.dir = dir;
    o.book_file = file;
    o.keys = "";
    o.settle = con::ms_to_units(3000);   // virtual time: the sound before the menu, then the wait
    const con::VirtualResult r = con::run_virtual(vermo_main, o);
    return r.last().text(22, 5, 33) == "Use arrow keys to select chapter,";
}

double read_once(const std::string& path) {
    const auto t = Clock::now();
    const int fd = ::open(path.c_str(), O_RDONLY);
    static char block[1 << 20];
    while (fd >= 0 && ::read(fd, block, sizeof block) > 0) {
    }
    if (fd >= 0) ::close(fd);
    return seconds_since(t);
}

double run_command(const std::string& command) {
    const auto t = Clock::now();
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "failed: %s\n", command.c_str());
    return seconds_since(t);
}

void report(const char* what, double megabytes, const Figures& open, const Figures& read, const Figures& cat) {
    std::printf("%s of %.1f MB (min / median, seconds)\n", what, megabytes);
    std::printf("  vermo to its menu  %.4f / %.4f\n", open.min(), open.median());
    std::printf("  read once          %.4f / %.4f   (vermo / read: %.1f / %.1f)\n", read.min(), read.median(),
                open.min() / read.min(), open.median() / read.median());
    std::printf("  cat >/dev/null     %.4f / %.4f   (vermo / cat: %.1f / %.1f)\n", cat.min(), cat.median(),
                open.min() / cat.min(), open.median() / cat.median());
}

}  // namespace

int main(int argc, char** argv) {
    const std::uint64_t text_mb = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 100;
    const std::uint64_t epub_mb = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 10;
    const int runs = argc > 3 ? std::atoi(argv[3]) : 5;
    char tmpl[] = "/tmp/bench-open-XXXXXX";
    const std::string dir = ::mkdtemp(tmpl);
    const double text_size = static_cast<double>(write_long_book(dir + "/long.txt", text_mb << 20, 1)) / (1 << 20);
    const double epub_size = static_cast<double>(write_epub(dir + "/large.epub", epub_mb << 20)) / (1 << 20);

    struct Kind {
        const char* what;
        std::string file;
        double size;
        Figures open, read, cat;
    } kinds[] = {{"text file", "long.txt", text_size, {}, {}, {}}, {"EPUB", "large.epub", epub_size, {}, {}, {}}};
    for (int r = 0; r < runs; ++r) {
        for (Kind& k : kinds) {
            const std::string path = dir + "/" + k.file;
            auto t = Clock::now();
            if (!open_to_menu(dir, k.file)) {
                std::fprintf(stderr, "%s: the menu was not shown\n", k.file.c_str());
                return 1;
            }
            k.open.runs.push_back(seconds_since(t));
            k.read.runs.push_back(read_once(path));
            k.cat.runs.push_back(run_command("cat '" + path + "' >/dev/null"));
        }
    }
    std::filesystem::remove_all(dir);
    std::printf("%d runs each, page cache warm\n", runs);
    for (const Kind& k : kinds) report(k.what, k.size, k.open, k.read, k.cat);
    return 0;
}
