// vermo beside less and wc -l on generated chapters of 1,000,000 and
// 10,000,000 lines of about 70 bytes:
//   - End the first time (the chapter counted) and the second time (its
//     length known), as the work alone beside `wc -l`, and as a user meets
//     it on a pseudo-terminal beside a fresh less (whose first G counts the
//     line numbers), a warm less (its second G) and `less -n`;
//   - a search for a word that is not there ("Nothing found." after the
//     scan) beside less's;
//   - the CPU that autoscroll at speed 9 and the help screen use.
// Each size is measured on an ASCII chapter and on a UTF-8 one of lines of
// as many characters, two of them of more than one byte (an accented
// letter and an ellipsis: about as many as a line of French prose holds),
// decoded as they are read; the UTF-8 figures of the work alone are also
// given as ratios to the ASCII ones.
// Each chapter is measured twice over: as freshly written, and after its
// pages were dropped from the page cache (posix_fadvise DONTNEED, which
// needs no root) and read back, since the two give different figures.
//
//   bench_reader_speed [--alone] [LINES...]   (default: 1000000 10000000)
//
// --alone: only the work alone, no terminal runs and no less.
// --rows: UTF-8 chapters of 70 and of 150 characters a line (two rows on
// the screen) beside each other, and an ASCII one, at 10,000,000 lines
// unless told; wc -l and grep -F on the same file in the same run.
//
// Each figure is the min and median of several runs.  A terminal run is
// timed from the key written to the moment the terminal's screen (libvterm
// keeps it, as a terminal emulator would) shows the result: the chapter's
// last line on row 24 and the program's own status or prompt on row 25.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/linux/run_real.h"
#include "console/platform/console_state.h"
#include "console/platform/platform.h"
#include "console/virtual/virtual_platform.h"
#include "pty_child.h"
#include "reader/config.h"
#include "reader/menumake.h"
#include "reader/music.h"
#include "reader/search.h"
#include "reader/vermo.h"
#include "reader/line_index.h"
#include "reader/viewer.h"
#include "figures.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

void report(const char* what, const Figures& f) {
    std::printf("  %-40s %10.3f / %10.3f ms\n", what, f.min(), f.median());
}
void ratio(const char* what, const Figures& ours, const Figures& theirs) {
    std::printf("  %-40s %10.3f / %10.3f\n", what, theirs.min() > 0 ? ours.min() / theirs.min() : 0.0,
                theirs.median() > 0 ? ours.median() / theirs.median() : 0.0);
}

// The lines of a generated chapter: ASCII of about 70 characters, UTF-8
// of as many (two of them of more than one byte), or UTF-8 of 150, which
// the viewer (and less) shows in two rows: 80 characters up to a blank,
// then 70 that begin with the line's number again.
struct Shape {
    const char* name;
    const char* line;       // printf format of a line, its number the argument
    const char* last_row;   // the start of the chapter's last row, its number the argument
    const char* first_row;  // the start of its first row
};
const Shape kAscii = {"ASCII", "%09ld  A line of the generated chapter, of some sixty letters.\n", "%09ld  A line",
                      "000000001  A line"};
const Shape kUtf8 = {"UTF-8", "%09ld  A line of the generated ch\u00e4pter, of some sixty letters\u2026\n",
                     "%09ld  A line", "000000001  A line"};
const Shape kUtf8Long = {"UTF-8 of 150 characters",
                         "%09ld  A longer line of the generated ch\u00e4pter, its first row of 80 letters\u2026 "
                         "%09ld  and its second row, of 70 letters, as lines of prose go on.\n",
                         "%09ld  and its second", "000000001  A longer line"};

std::string last_line_text(const Shape& shape, long lines) {
    char buf[64];
    std::snprintf(buf, sizeof buf, shape.last_row, lines);
    return buf;
}

// A book of one generated chapter of lines of the shape; `sound` leaves the
// sound effects on.  The chapter is on the disc when this returns, so that
// its pages can be dropped.
std::string make_book(long lines, bool sound, const Shape& shape = kAscii) {
    char tmpl[] = "/tmp/vermo-speed-XXXXXX";
    const char* dir = ::mkdtemp(tmpl);
    if (!dir) return {};
    {
        std::ofstream cfg(std::string(dir) + "/BOOK.CFG", std::ios::binary);
        cfg << "Speed\n\n\n\n\n" << (sound ? "" : "no sound") << "\n\nThe chapter\n";
        for (int i = 0; i < 19; ++i) cfg << "\n";
        cfg << "chapter.txt\n";
    }
    const std::string path = std::string(dir) + "/chapter.txt";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return {};
    std::string block;
    char line[256];
    auto flush = [&] {
        if (::write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size())) std::perror("write");
        block.clear();
    };
    for (long i = 1; i <= lines; ++i) {
        const int n = std::snprintf(line, sizeof line, shape.line, i, i);
        block.append(line, static_cast<std::size_t>(n));
        if (block.size() > (1u << 20)) flush();
    }
    flush();
    ::fsync(fd);
    ::close(fd);
    return dir;
}

// The chapter's pages out of the page cache, then read back in.
void drop_and_read_back(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return;
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    static char block[1 << 16];
    while (::read(fd, block, sizeof block) > 0) {
    }
    ::close(fd);
}

// `wc -l` on the chapter, its output dropped; milliseconds to its end.
double time_wc(const std::string& path) {
    const auto t0 = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::execlp("wc", "wc", "-l", path.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ms_since(t0) : -1;
}

// `grep -F` for the missing word on the chapter; milliseconds to its end
// (which finds nothing).
double time_grep(const std::string& path, const char* word) {
    const auto t0 = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::execlp("grep", "grep", "-F", word, path.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 1 ? ms_since(t0) : -1;
}

// ---- the work alone ---------------------------------------------------------

// The viewer on the chapter's first page, as a chapter newly opened: the
// program's own routine, as FIRSTINFO calls it.
void open_chapter() {
    vermo::MUSICON = false;
    vermo::U = vermo::kNoKey;
    vermo::INFILE.open(con::files_folder(), "chapter.txt");
    vermo::FIRSTTIME = false;
    vermo::start_chapter();
    vermo::DC = vermo::LIMIT > 23 ? 24 : vermo::LIMIT;
}

struct BufferState {
    int dc, limit;
    std::int64_t filecount;
    bool more, less;
    std::vector<std::string> lines;
    bool operator==(const BufferState&) const = default;
};
BufferState buffer_state() {
    BufferState s{vermo::DC, vermo::LIMIT, vermo::FILECOUNT, vermo::MORE, vermo::LESS, {}};
    const int last = std::min(vermo::LIMIT, vermo::kBufferLines);
    for (int i = 1; i <= last; ++i) s.lines.emplace_back(vermo::THING[i].view());
    return s;
}

BufferState key(std::uint8_t scan) {
    con::keys().push(con::KeyCode::scan(scan));
    vermo::DISPLAYPASS();
    return buffer_state();
}

// End as every move reading its lines did it: the figures' reference.
BufferState end_reading_every_move() {
    vermo::WAIT();
    while (vermo::DC < vermo::LIMIT) {
        ++vermo::DC;
        if (vermo::DC > 375) vermo::GETMORE();
    }
    vermo::MENUBAR();
    vermo::DOSOMETHING();
    return buffer_state();
}

const char* const kMissing = "zyzzyva";

// The program itself on the virtual platform, from its menu: Enter opens
// the chapter, End goes to its end.  The buffer it is left with there is
// the one the benchmark's own opening must give, or the benchmark measures
// a path the program never takes.
BufferState program_end(const std::string& dir) {
    con::VirtualOptions options;
    options.dir = dir;
    options.keys = "Enter End";
    options.settle = 0;
    con::run_virtual(vermo_main, options);
    BufferState s = buffer_state();
    vermo::INFILE.close();
    return s;
}

struct AloneFigures {
    Figures wc, first, second, old, search, grep;
};

AloneFigures measure_alone(const std::string& dir, long lines, int runs, const BufferState& program);

AloneFigures run_alone(const std::string& dir, long lines, int runs) {
    const BufferState program = program_end(dir);
    AloneFigures f;
    // On the virtual platform, whose waits cost no time; a key read on an
    // empty buffer (the end of a search) gets a space.
    con::VirtualOptions options;
    options.dir = dir;
    options.settle = con::ms_to_units(3600 * 1000);
    for (int i = 0; i < 4 * runs; ++i) options.keys += "Space ";
    con::run_virtual([&] { f = measure_alone(dir, lines, runs, program); }, options);
    return f;
}

AloneFigures measure_alone(const std::string& dir, long lines, int runs, const BufferState& program) {
    const std::string path = dir + "/chapter.txt";
    AloneFigures f;
    auto& [wc, first, second, old, search, grep] = f;
    bool same = true;
    for (int i = 0; i < runs; ++i) {
        wc.runs.push_back(time_wc(path));
        open_chapter();
        auto t0 = Clock::now();
        const BufferState counted = key(con::scan::End);
        first.runs.push_back(ms_since(t0));
        key(con::scan::Home);
        t0 = Clock::now();
        const BufferState known = key(con::scan::End);
        second.runs.push_back(ms_since(t0));
        open_chapter();
        t0 = Clock::now();
        const BufferState reference = end_reading_every_move();
        old.runs.push_back(ms_since(t0));
        same = same && counted == reference && known == reference && counted == program;

        grep.runs.push_back(time_grep(path, kMissing));
        open_chapter();
        for (const char* c = kMissing; *c; ++c) con::keys().push(con::KeyCode::character(static_cast<std::uint8_t>(*c)));
        con::keys().push(con::KeyCode::character(13));
        t0 = Clock::now();
        vermo::SEARCH();
        search.runs.push_back(ms_since(t0));
        vermo::INFILE.close();
    }
    std::printf("  the work alone (waits return at once), %ld lines, min / median:\n", lines);
    report("wc -l (a process of its own)", wc);
    report("End, the first time (counted)", first);
    report("End, the second time (length known)", second);
    report("End, every move reading its lines", old);
    report("search for a missing word", search);
    report("grep -F for it (a process of its own)", grep);
    ratio("End first / wc -l", first, wc);
    ratio("search / grep -F", search, grep);
    std::printf("  %-40s %s\n", "same buffer after all three Ends and the program's own", same ? "yes" : "NO");
    if (!same) {
        std::printf("the benchmark's End differs from the program's: its figures measure another path\n");
        std::exit(1);
    }
    return f;
}

// ---- on a pseudo-terminal ---------------------------------------------------

// A program on a pseudo-terminal of 80x25 whose output goes into a
// terminal emulator's screen, which answers the program as a terminal would.
class Pty {
public:
    explicit Pty(const std::function<void()>& child) {
        pid_ = bench::fork_on_pty(fd_, 25, 80);
        if (pid_ == 0) {
            child();
            ::_exit(127);
        }
        vt_ = vterm_new(25, 80);
        vterm_set_utf8(vt_, 1);
        screen_ = vterm_obtain_screen(vt_);
        vterm_screen_enable_altscreen(screen_, 1);
        vterm_screen_reset(screen_, 1);
    }
    ~Pty() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            drain_for(50);
            ::waitpid(pid_, nullptr, 0);
        }
        if (fd_ >= 0) ::close(fd_);
        if (vt_) vterm_free(vt_);
    }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    pid_t pid() const { return pid_; }
    void send(std::string_view keys) const {
        if (::write(fd_, keys.data(), keys.size()) < 0) std::perror("write");
    }
    // Row r (1-25) of the screen as text.
    std::string row(int r) const {
        char buf[512];
        const VTermRect rect{r - 1, r, 0, 80};
        const std::size_t n = vterm_screen_get_text(screen_, buf, sizeof buf, rect);
        return std::string(buf, n);
    }
    bool row_starts(int r, std::string_view text) const { return row(r).rfind(text, 0) == 0; }
    bool row_has(int r, std::string_view text) const { return row(r).find(text) != std::string::npos; }
    bool shows(std::string_view text) const {
        for (int r = 1; r <= 25; ++r)
            if (row_has(r, text)) return true;
        return false;
    }

    // Sends the keys and reads until the screen passes `done`; the
    // milliseconds to it, or -1 after `timeout` ms.
    double time_to(std::string_view keys, const std::function<bool()>& done, const char* what, long timeout = 120000) {
        const auto t0 = Clock::now();
        send(keys);
        while (!done()) {
            if (ms_since(t0) > static_cast<double>(timeout)) {
                std::printf("  (%s: not shown after %ld ms; row 24 \"%s\", row 25 \"%s\")\n", what, timeout,
                            row(24).c_str(), row(25).c_str());
                if (std::getenv("BENCH_DEBUG"))
                    for (int r = 1; r <= 25; ++r) std::printf("  |%s\n", row(r).c_str());
                return -1;
            }
            read_some(5);
        }
        return ms_since(t0);
    }
    bool wait_until(const std::function<bool()>& done, long timeout = 30000) {
        return time_to("", done, "waiting", timeout) >= 0;
    }
    void drain_for(long ms) {
        const auto t0 = Clock::now();
        while (ms_since(t0) < static_cast<double>(ms)) read_some(10);
    }
    // CPU time of the program, all its threads, from the scheduler's count.
    double cpu_ms() const {
        double ns = 0;
        const std::string dir = "/proc/" + std::to_string(pid_) + "/task";
        if (DIR* d = ::opendir(dir.c_str())) {
            while (const dirent* e = ::readdir(d)) {
                if (e->d_name[0] == '.') continue;
                std::ifstream in(dir + "/" + e->d_name + "/schedstat");
                double t = 0;
                if (in >> t) ns += t;
            }
            ::closedir(d);
        }
        return ns / 1e6;
    }

private:
    bool read_some(int timeout_ms) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, timeout_ms) <= 0) return false;
        char buf[65536];
        const ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n <= 0) return false;
        vterm_input_write(vt_, buf, static_cast<std::size_t>(n));
        // The terminal's answers to the program's questions.
        char answer[256];
        while (const std::size_t a = vterm_output_read(vt_, answer, sizeof answer)) send(std::string_view(answer, a));
        return true;
    }

    int fd_ = -1;
    pid_t pid_ = -1;
    VTerm* vt_ = nullptr;
    VTermScreen* screen_ = nullptr;
};

const char* const kEnd = "\x1b[F";
const char* const kHome = "\x1b[H";
const char* const kF1 = "\x1bOP";
const char* const kStatus = "     Use arrows & Page keys.";

void run_vermo(const std::string& dir) {
    if (::chdir(dir.c_str()) != 0) ::_exit(1);
    ::_exit(con::run_real(vermo_main, dir));
}

void run_less(const std::string& dir, bool numbers) {
    if (::chdir(dir.c_str()) != 0) ::_exit(1);
    ::unsetenv("LESS");
    ::unsetenv("LESSOPEN");
    ::setenv("LESSHISTFILE", "-", 1);
    if (numbers)
        ::execlp("less", "less", "chapter.txt", static_cast<char*>(nullptr));
    else
        ::execlp("less", "less", "-n", "chapter.txt", static_cast<char*>(nullptr));
}

struct TerminalFigures {
    Figures v_first, v_second, v_search, l_fresh, l_warm, l_n, l_search, wc, grep;
};

TerminalFigures run_on_terminal(const std::string& dir, const Shape& shape, long lines, int runs) {
    const std::string last = last_line_text(shape, lines);
    const char* const kFirstLine = shape.first_row;
    TerminalFigures f;
    {
        Pty vermo([&] { run_vermo(dir); });
        auto at_page = [&](std::string_view bottom_or_top, int row) {
            return [&vermo, bottom_or_top, row] { return vermo.row_starts(row, bottom_or_top) && vermo.row_starts(25, kStatus); };
        };
        const auto at_end = at_page(last, 24);
        const auto at_top = at_page(kFirstLine, 1);
        const auto in_menu = [&] { return vermo.shows("Use arrow keys"); };
        if (!vermo.wait_until(in_menu)) std::printf("  (vermo's menu did not come)\n");
        for (int i = 0; i < runs; ++i) {
            // Each time a chapter newly opened, whose length is not known.
            vermo.time_to("\r", at_top, "vermo's first page");
            f.v_first.runs.push_back(vermo.time_to(kEnd, at_end, "vermo's first End"));
            vermo.time_to(kHome, at_top, "vermo's Home");
            f.v_second.runs.push_back(vermo.time_to(kEnd, at_end, "vermo's second End"));
            vermo.time_to(kHome, at_top, "vermo's Home");
            vermo.time_to("S", [&] { return vermo.shows("What are you looking for?"); }, "vermo's search prompt");
            vermo.send(kMissing);
            vermo.drain_for(100);
            f.v_search.runs.push_back(
                vermo.time_to("\r", [&] { return vermo.row_has(25, "Nothing found."); }, "vermo's search"));
            f.wc.runs.push_back(time_wc(dir + "/chapter.txt"));
            f.grep.runs.push_back(time_grep(dir + "/chapter.txt", kMissing));
            // The search leaves the page at the chapter's end.
            vermo.time_to(" ", at_end, "vermo's page after the search");
            vermo.time_to(kHome, at_top, "vermo's Home");
            vermo.time_to("\x1b", in_menu, "vermo's menu");
        }
    }
    const auto less_at_end = [last](Pty& p) { return [&p, last] { return p.row_starts(24, last) && p.row_has(25, "(END)"); }; };
    const auto less_at_top = [kFirstLine](Pty& p) { return [&p, kFirstLine] { return p.row_starts(1, kFirstLine); }; };
    for (int i = 0; i < runs; ++i) {
        Pty less([&] { run_less(dir, true); });
        less.wait_until(less_at_top(less));
        f.l_fresh.runs.push_back(less.time_to("G", less_at_end(less), "less's first G"));
        less.time_to("g", less_at_top(less), "less's g");
        f.l_warm.runs.push_back(less.time_to("G", less_at_end(less), "less's second G"));
        less.time_to("g", less_at_top(less), "less's g");
        less.send(std::string("/") + kMissing);
        less.drain_for(100);
        f.l_search.runs.push_back(
            less.time_to("\r", [&] { return less.shows("Pattern not found"); }, "less's search", 300000));
    }
    for (int i = 0; i < runs; ++i) {
        Pty less([&] { run_less(dir, false); });
        less.wait_until(less_at_top(less));
        f.l_n.runs.push_back(less.time_to("G", less_at_end(less), "less -n's G"));
    }
    std::printf("  on a pseudo-terminal of 80x25, %ld lines, to the screen showing it, min / median:\n", lines);
    report("vermo End, the first time", f.v_first);
    report("vermo End, the second time", f.v_second);
    report("less G, fresh (counts line numbers)", f.l_fresh);
    report("less G, warm (its second)", f.l_warm);
    report("less -n G, fresh", f.l_n);
    report("vermo search for a missing word", f.v_search);
    report("less search for a missing word", f.l_search);
    ratio("vermo first End / fresh less G", f.v_first, f.l_fresh);
    ratio("vermo first End / less -n G", f.v_first, f.l_n);
    ratio("vermo second End / warm less G", f.v_second, f.l_warm);
    ratio("vermo search / less search", f.v_search, f.l_search);
    report("wc -l", f.wc);
    report("grep -F for the missing word", f.grep);
    ratio("vermo first End / wc -l", f.v_first, f.wc);
    ratio("vermo search / grep -F", f.v_search, f.grep);
    return f;
}

// CPU used over a few seconds: vermo autoscrolling at speed 9 and waiting
// on its help screen, less waiting for a key.
void idle_cpu() {
    const std::string dir = make_book(20000, true);
    std::printf("\nCPU while waiting or scrolling (share of one core over 3 s, 80x25, sound on, schedstat):\n");
    Pty vermo([&] { run_vermo(dir); });
    Pty less([&] { run_less(dir, true); });
    vermo.wait_until([&] { return vermo.shows("Use arrow keys"); });
    const char* const kFirstLine = kAscii.first_row;
    vermo.time_to("\r", [&] { return vermo.row_starts(1, kFirstLine) && vermo.row_starts(25, kStatus); }, "page");
    less.wait_until([&] { return less.row_starts(1, kFirstLine); });
    auto share = [](Pty& p) {
        const double before = p.cpu_ms();
        p.drain_for(3000);
        return (p.cpu_ms() - before) / 3000.0 * 100.0;
    };
    const double reading = share(vermo);
    vermo.send("9");
    const double scrolling = share(vermo);
    vermo.send(" ");
    vermo.drain_for(500);
    vermo.send(kF1);
    vermo.drain_for(500);
    const double help = share(vermo);
    const double less_waiting = share(less);
    std::printf("  vermo reading, waiting for a key     %6.3f %%\n", reading);
    std::printf("  vermo autoscroll at speed 9          %6.3f %%\n", scrolling);
    std::printf("  vermo help screen, waiting for a key %6.3f %%\n", help);
    std::printf("  less waiting for a key               %6.3f %%\n", less_waiting);
    std::filesystem::remove_all(dir);
}

// --rows: chapters of 70 and of 150 characters a line, in UTF-8, and an
// ASCII one, as they are freshly written; the second's figures also as
// ratios to the first's.
void compare_row_lengths(long lines, bool have_less) {
    std::vector<AloneFigures> alone;
    std::vector<TerminalFigures> terminal;
    for (const Shape* shape : {&kUtf8, &kUtf8Long, &kAscii}) {
        const std::string dir = make_book(lines, false, *shape);
        if (dir.empty()) return;
        std::printf("\nchapter of %ld lines of %s, %.1f MB, freshly written:\n", lines, shape->name,
                    static_cast<double>(std::filesystem::file_size(dir + "/chapter.txt")) / 1e6);
        const int runs = lines > 2'000'000 ? 5 : 9;
        alone.push_back(run_alone(dir, lines, runs));
        if (have_less) terminal.push_back(run_on_terminal(dir, *shape, lines, runs));
        std::filesystem::remove_all(dir);
    }
    std::printf("\n%ld lines, 150 characters / 70 characters a line, min / median:\n", lines);
    ratio("alone: End, the first time", alone[1].first, alone[0].first);
    ratio("alone: End, the second time", alone[1].second, alone[0].second);
    ratio("alone: search for a missing word", alone[1].search, alone[0].search);
    if (terminal.size() < 2) return;
    ratio("terminal: End, the first time", terminal[1].v_first, terminal[0].v_first);
    ratio("terminal: End, the second time", terminal[1].v_second, terminal[0].v_second);
    ratio("terminal: search for a missing word", terminal[1].v_search, terminal[0].v_search);
    ratio("less: G, fresh", terminal[1].l_fresh, terminal[0].l_fresh);
    ratio("less: search for a missing word", terminal[1].l_search, terminal[0].l_search);
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::vector<long> sizes;
    bool alone = false, rows = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--alone") == 0) {
            alone = true;
        } else if (std::strcmp(argv[i], "--rows") == 0) {
            rows = true;
        } else {
            sizes.push_back(std::atol(argv[i]));
        }
    }
    if (sizes.empty()) sizes = rows ? std::vector<long>{10'000'000} : std::vector<long>{1'000'000, 10'000'000};
    const bool have_less = !alone && std::system("command -v less >/dev/null 2>&1") == 0;
    if (!alone && !have_less) std::printf("(less is not installed: no terminal runs)\n");
    if (rows) {
        for (long lines : sizes) compare_row_lengths(lines, have_less);
        return 0;
    }
    for (long lines : sizes) {
        std::vector<AloneFigures> alone_figures;   // ASCII, then UTF-8; as read back
        for (const Shape* shape : {&kAscii, &kUtf8}) {
            const std::string dir = make_book(lines, false, *shape);
            if (dir.empty()) return 1;
            const std::string path = dir + "/chapter.txt";
            std::printf("\nchapter of %ld lines of %s, %.1f MB\n", lines, shape->name,
                        static_cast<double>(std::filesystem::file_size(path)) / 1e6);
            const int runs = lines > 2'000'000 ? 5 : 9;
            for (const char* state : {"freshly written", "dropped from the page cache and read back"}) {
                if (state[0] == 'd') drop_and_read_back(path);
                std::printf(" %s:\n", state);
                AloneFigures f = run_alone(dir, lines, runs);
                if (state[0] == 'd') alone_figures.push_back(std::move(f));
                if (have_less) run_on_terminal(dir, *shape, lines, runs);
            }
            std::filesystem::remove_all(dir);
        }
        std::printf("\nthe work alone, %ld lines read back, UTF-8 / ASCII, min / median:\n", lines);
        ratio("End, the first time", alone_figures[1].first, alone_figures[0].first);
        ratio("search for a missing word", alone_figures[1].search, alone_figures[0].search);
    }
    if (have_less) idle_cpu();
    return 0;
}
