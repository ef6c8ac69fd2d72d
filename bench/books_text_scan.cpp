// Finding the chapters of one large text file: the book model's text-file
// reader (read_text_file, the routine vermo's start-up will call) on a
// generated book of about 100 MB (2,000 chapters under "CHAPTER N." headings
// with a title line, paragraphs of wrapped prose), beside `wc -l` and
// `grep -F -c CHAPTER` on the same file in the same run, and the peak memory
// of this process after the scans against the file's size.
//
//   bench_books_text_scan [MEGABYTES [RUNS]]   (default 100 MB, 5 runs)
#include <stdlib.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "figures.h"
#include "long_book.h"
#include "reader/books/text_book.h"

namespace {

double run_command(const std::string& command) {
    const auto t = Clock::now();
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "failed: %s\n", command.c_str());
    return seconds_since(t);
}

long peak_kb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
    const std::uint64_t megabytes = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 100;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    char tmpl[] = "/tmp/bench-books-XXXXXX";
    const std::string dir = ::mkdtemp(tmpl);
    const std::string path = dir + "/long.txt";
    const std::uint64_t size = write_long_book(path, megabytes << 20, 6);
    const long before_kb = peak_kb();

    Figures scan, wc, grep;
    std::size_t chapters = 0;
    for (int r = 0; r < runs; ++r) {
        vermo::books::Book book;
        std::string message;
        auto t = Clock::now();
        if (!vermo::books::read_text_file(dir, "long.txt", book, message)) {
            std::fprintf(stderr, "%s\n", message.c_str());
            return 1;
        }
        scan.runs.push_back(seconds_since(t));
        chapters = book.chapters.size();
        // Into a file: GNU grep stops at its first match when its output is
        // /dev/null.
        wc.runs.push_back(run_command("wc -l '" + path + "' >'" + dir + "/out'"));
        grep.runs.push_back(run_command("grep -F -c CHAPTER '" + path + "' >'" + dir + "/out'"));
    }
    const long after_kb = peak_kb();
    long lines_with_chapter = 0;
    std::ifstream(dir + "/out") >> lines_with_chapter;
    std::filesystem::remove_all(dir);

    std::printf("text file of %.1f MB, %zu chapters found (grep: %ld headings), %d runs (min / median, seconds)\n",
                static_cast<double>(size) / (1 << 20), chapters, lines_with_chapter, runs);
    std::printf("  read_text_file      %.3f / %.3f\n", scan.min(), scan.median());
    std::printf("  wc -l               %.3f / %.3f   (read_text_file / wc: %.1f / %.1f)\n", wc.min(), wc.median(),
                scan.min() / wc.min(), scan.median() / wc.median());
    std::printf("  grep -F -c CHAPTER  %.3f / %.3f   (read_text_file / grep: %.1f / %.1f)\n", grep.min(),
                grep.median(), scan.min() / grep.min(), scan.median() / grep.median());
    std::printf("  peak memory: %.1f MB before the scans, %.1f MB after (the file: %.1f MB)\n", before_kb / 1024.0,
                after_kb / 1024.0, static_cast<double>(size) / (1 << 20));
    return 0;
}
