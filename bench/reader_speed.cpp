// vermo beside less on chapters of 1,000,000 and 10,000,000 lines of about
// 70 bytes: End, and a search for a word that is not there ("Nothing
// found." after the scan), each as the work alone and as a user meets it
// on a pseudo-terminal, with less doing the same in the same run; then the
// CPU that autoscroll at speed 9 and the help screen use while they run.
// Each size is measured on an ASCII chapter and on a UTF-8 one of lines of
// as many characters, two of them of more than one byte (an accented
// letter and an ellipsis: about as many as a line of French prose holds),
// decoded as they are read; runs of the two are taken in turn, and the
// UTF-8 figures are also given as ratios to the ASCII ones.
//
//   bench_reader_speed [--alone] [LINES...]   (default: 1000000 10000000)
//
// --alone: only the work alone, no terminal runs and no less.
//
// Each figure is the min and median of several runs.  On the terminal a
// run of vermo ends with the last byte it writes before it goes quiet (while
// it works, its loading line blinks); less is silent while it searches, so
// its run ends when its own words ("(END)", "Pattern not found") arrive.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/host/run_real.h"
#include "console/platform/console_state.h"
#include "console/platform/platform.h"
#include "reader/config.h"
#include "reader/menumake.h"
#include "reader/music.h"
#include "reader/search.h"
#include "reader/vermo.h"
#include "reader/viewer.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

struct Figures {
    std::vector<double> runs;
    double min() const { return runs.empty() ? 0 : *std::min_element(runs.begin(), runs.end()); }
    double median() const {
        if (runs.empty()) return 0;
        std::vector<double> v = runs;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }
};

void report(const char* what, const Figures& ours, const Figures& theirs) {
    std::printf("  %-34s vermo %9.2f / %9.2f ms   less %9.2f / %9.2f ms   ratio %6.3f / %6.3f\n", what,
                ours.min(), ours.median(), theirs.min(), theirs.median(),
                theirs.min() > 0 ? ours.min() / theirs.min() : 0.0,
                theirs.median() > 0 ? ours.median() / theirs.median() : 0.0);
}

void report_alone(const char* what, const Figures& f, const char* who = "vermo") {
    std::printf("  %-34s %-5s %9.2f / %9.2f ms   (min / median)\n", what, who, f.min(), f.median());
}

// A book of one generated chapter; `sound` leaves the sound effects on;
// `utf8`: its lines have the same number of characters, two of them of
// more than one byte in UTF-8.
std::string make_book(long lines, bool sound, bool utf8 = false) {
    char tmpl[] = "/tmp/vermo-speed-XXXXXX";
    const char* dir = ::mkdtemp(tmpl);
    if (!dir) return {};
    {
        std::ofstream cfg(std::string(dir) + "/BOOK.CFG", std::ios::binary);
        cfg << "Speed\n\n\n\n\n" << (sound ? "" : "no sound") << "\n\nThe chapter\n";
        for (int i = 0; i < 19; ++i) cfg << "\n";
        cfg << "chapter.txt\n";
    }
    std::ofstream out(std::string(dir) + "/chapter.txt", std::ios::binary);
    std::string block;
    char line[96];
    for (long i = 1; i <= lines; ++i) {
        const int n = std::snprintf(line, sizeof line,
                                    utf8 ? "%09ld  A line of the generated ch\u00e4pter, of some sixty letters\u2026\n"
                                         : "%09ld  A line of the generated chapter, of some sixty letters.\n",
                                    i);
        block.append(line, static_cast<std::size_t>(n));
        if (block.size() > (1u << 20)) {
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
            block.clear();
        }
    }
    out.write(block.data(), static_cast<std::streamsize>(block.size()));
    return dir;
}

// ---- the work alone ---------------------------------------------------------

// Waits return at once; a key read on an empty buffer gets a space.
class BenchPlatform final : public con::Platform {
public:
    explicit BenchPlatform(std::string dir) : dir_(std::move(dir)) {}
    con::Time now() override {
        auto us = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start_).count();
        return static_cast<con::Time>(us) * con::kUnitsPerMs / 1000;
    }
    bool user_turn() override {
        con::keys().push(con::KeyCode::character(' '));
        return true;
    }
    void pass_time(con::Time, bool) override {}
    std::string directory() override { return dir_; }
    bool printer_open() override { return false; }
    bool printer_write(std::string_view) override { return false; }
    [[noreturn]] void finish(int) override { std::abort(); }

private:
    std::string dir_;
    Clock::time_point start_ = Clock::now();
};

// The viewer on the chapter's first page, opened as the menu opens a
// chapter (FIRSTINFO forgets the offsets kept of the one before); an Esc
// waiting ends its key loop at once.
void open_chapter() {
    vermo::MUSICON = false;
    vermo::U = vermo::kNoKey;
    vermo::INFILE.open("chapter.txt");
    vermo::FIRSTTIME = false;
    con::keys().push(con::KeyCode::character(27));
    vermo::FIRSTINFO();
    vermo::U = vermo::kNoKey;
    vermo::DC = 24;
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

// End as the key loop does it, and as every move reading its lines did it.
BufferState end_key() {
    con::keys().push(con::KeyCode::scan(con::scan::End));
    vermo::DISPLAYPASS();
    return buffer_state();
}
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

// A chapter of one kind, and what was measured on it.
struct Chapter {
    const char* kind;   // "ASCII", "UTF-8"
    std::string dir;
};

struct AloneFigures {
    Figures floor, end, end_old, search;
    bool same = true;
};

AloneFigures& run_alone_once(const std::string& dir, AloneFigures& f) {
    BenchPlatform platform(dir);
    con::install_platform(&platform);
    con::reset_console_state();
    open_chapter();
    auto t0 = Clock::now();
    const BufferState fast = end_key();
    f.end.runs.push_back(ms_since(t0));
    open_chapter();
    t0 = Clock::now();
    const BufferState old = end_reading_every_move();
    f.end_old.runs.push_back(ms_since(t0));
    f.same = f.same && fast == old;

    open_chapter();
    for (const char* c = kMissing; *c; ++c) con::keys().push(con::KeyCode::character(static_cast<std::uint8_t>(*c)));
    con::keys().push(con::KeyCode::character(13));
    t0 = Clock::now();
    vermo::SEARCH();
    f.search.runs.push_back(ms_since(t0));
    vermo::INFILE.close();
    con::install_platform(nullptr);

    // The floor: the chapter's bytes read in 64 KB blocks, nothing done with them.
    const int fd = ::open((dir + "/chapter.txt").c_str(), O_RDONLY);
    static char block[64 * 1024];
    t0 = Clock::now();
    while (::read(fd, block, sizeof block) > 0) {
    }
    f.floor.runs.push_back(ms_since(t0));
    ::close(fd);
    return f;
}

void report_ratio(const char* what, const Figures& ours, const Figures& base) {
    std::printf("  %-34s ratio %6.3f / %6.3f   (min / median)\n", what,
                base.min() > 0 ? ours.min() / base.min() : 0.0,
                base.median() > 0 ? ours.median() / base.median() : 0.0);
}

void run_alone(const std::vector<Chapter>& chapters, long lines, int runs) {
    std::vector<AloneFigures> figures(chapters.size());
    for (int i = 0; i < runs; ++i)
        for (std::size_t k = 0; k < chapters.size(); ++k) run_alone_once(chapters[k].dir, figures[k]);
    for (std::size_t k = 0; k < chapters.size(); ++k) {
        const AloneFigures& f = figures[k];
        std::printf("\nthe work alone, %ld lines of %s (waits return at once):\n", lines, chapters[k].kind);
        report_alone("reading the file, 64 KB a read()", f.floor, "floor");
        report_alone("End", f.end);
        report_alone("End, every move reading its lines", f.end_old);
        std::printf("  %-34s %s\n", "same buffer after both", f.same ? "yes" : "NO");
        report_alone("search for a missing word", f.search);
    }
    for (std::size_t k = 1; k < chapters.size(); ++k) {
        std::printf("\nthe work alone, %ld lines, %s / %s:\n", lines, chapters[k].kind, chapters[0].kind);
        report_ratio("End", figures[k].end, figures[0].end);
        report_ratio("search for a missing word", figures[k].search, figures[0].search);
    }
}

// ---- on a pseudo-terminal ---------------------------------------------------

// A program on a pseudo-terminal of 80x25: keys in, its output read and
// dropped as a terminal takes it.
class Pty {
public:
    explicit Pty(const std::function<void()>& child) {
        winsize ws{};
        ws.ws_row = 25;
        ws.ws_col = 80;
        pid_ = ::forkpty(&fd_, nullptr, nullptr, &ws);
        if (pid_ == 0) {
            ::setenv("TERM", "xterm-256color", 1);
            child();
            ::_exit(127);
        }
    }
    ~Pty() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            drain_for(50);
            ::waitpid(pid_, nullptr, 0);
        }
        if (fd_ >= 0) ::close(fd_);
    }
    bool ok() const { return pid_ > 0; }
    void send(std::string_view keys) const {
        if (::write(fd_, keys.data(), keys.size()) < 0) std::perror("write");
    }
    // Reads until the output has shown `text` (as written, in one piece)
    // or `ms` have passed; false on the time.
    bool wait_for(std::string_view text, long ms) {
        const auto t0 = Clock::now();
        while (ms_since(t0) < static_cast<double>(ms)) {
            if (seen_.find(text) != std::string::npos) return true;
            read_some(20);
        }
        return seen_.find(text) != std::string::npos;
    }
    // Sends the keys and reads until the program has written nothing for
    // `quiet` ms; the milliseconds to its last byte.
    double time_to_quiet(std::string_view keys, long quiet = 600) {
        seen_.clear();
        const auto t0 = Clock::now();
        send(keys);
        auto last = t0;
        while (ms_since(last) < static_cast<double>(quiet)) {
            if (read_some(10)) last = Clock::now();
        }
        return std::chrono::duration<double, std::milli>(last - t0).count();
    }
    // Sends the keys and reads until the output shows `marker`; the
    // milliseconds to it, or -1 after `timeout` ms.
    double time_to(std::string_view keys, std::string_view marker, long timeout = 30000) {
        seen_.clear();
        const auto t0 = Clock::now();
        send(keys);
        while (seen_.find(marker) == std::string::npos) {
            if (ms_since(t0) > static_cast<double>(timeout)) {
                std::printf("  (no \"%.*s\" after %ld ms)\n", static_cast<int>(marker.size()), marker.data(), timeout);
                if (std::getenv("BENCH_DEBUG")) std::printf("%s\n", seen_.substr(0, 600).c_str());
                return -1;
            }
            read_some(5);
        }
        const double ms = ms_since(t0);
        drain_for(100);
        return ms;
    }
    void drain_for(long ms) {
        const auto t0 = Clock::now();
        while (ms_since(t0) < static_cast<double>(ms)) read_some(10);
    }
    // CPU time the program has used, in ms (all its threads).
    double cpu_ms() const {
        char path[64];
        std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid_));
        std::ifstream in(path);
        std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::size_t close = stat.rfind(')');
        if (close == std::string::npos) return -1;
        // Fields after the name: state is field 3; utime and stime are 14 and 15.
        std::vector<std::string> fields;
        std::size_t i = close + 2;
        while (i < stat.size()) {
            std::size_t j = stat.find(' ', i);
            if (j == std::string::npos) j = stat.size();
            fields.push_back(stat.substr(i, j - i));
            i = j + 1;
        }
        if (fields.size() < 13) return -1;
        const double ticks = std::stod(fields[11]) + std::stod(fields[12]);
        return ticks * 1000.0 / static_cast<double>(::sysconf(_SC_CLK_TCK));
    }
    const std::string& seen() const { return seen_; }
    void forget() { seen_.clear(); }

private:
    bool read_some(int timeout_ms) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, timeout_ms) <= 0) return false;
        char buf[65536];
        const ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n <= 0) return false;
        seen_.append(buf, static_cast<std::size_t>(n));
        if (seen_.size() > (1u << 20)) seen_.erase(0, seen_.size() - (1u << 16));
        return true;
    }

    int fd_ = -1;
    pid_t pid_ = -1;
    std::string seen_;
};

const char* const kEnd = "\x1b[F";
const char* const kHome = "\x1b[H";
const char* const kF1 = "\x1bOP";

void run_vermo(const std::string& dir) {
    if (::chdir(dir.c_str()) != 0) ::_exit(1);
    ::_exit(con::run_real(vermo_main, dir));
}

void run_less(const std::string& dir) {
    if (::chdir(dir.c_str()) != 0) ::_exit(1);
    ::unsetenv("LESS");
    ::unsetenv("LESSOPEN");
    ::setenv("LESSHISTFILE", "-", 1);
    ::execlp("less", "less", "chapter.txt", static_cast<char*>(nullptr));
}

// vermo and less on one chapter, each on its own pseudo-terminal.
struct OnTerminal {
    explicit OnTerminal(const std::string& dir) : vermo([&] { run_vermo(dir); }), less([&] { run_less(dir); }) {}
    Pty vermo, less;
    Figures v_end, l_end, v_search, l_search;

    bool start() {
        if (!vermo.ok() || !less.ok()) return false;
        if (!vermo.wait_for("Use arrow keys", 5000)) std::printf("  (vermo's menu did not come)\n");
        vermo.drain_for(300);
        vermo.time_to_quiet("\r");   // the chapter: its first load
        less.drain_for(500);
        return true;
    }
    void run_once() {
        v_end.runs.push_back(vermo.time_to_quiet(kEnd));
        vermo.time_to_quiet(kHome);
        l_end.runs.push_back(less.time_to("G", "(END)"));
        less.time_to("g", "000000001  ");

        vermo.time_to_quiet("S");
        vermo.time_to_quiet(kMissing);
        v_search.runs.push_back(vermo.time_to_quiet("\r"));
        vermo.time_to_quiet(" ");
        less.send(std::string("/") + kMissing);
        less.drain_for(300);
        l_search.runs.push_back(less.time_to("\r", "Pattern not found", 300000));
        less.time_to_quiet("\r");   // a search that failed leaves less at the top
        vermo.time_to_quiet(kHome);
    }
};

void run_on_terminal(const std::vector<Chapter>& chapters, long lines, int runs) {
    std::vector<std::unique_ptr<OnTerminal>> terminals;
    for (const Chapter& c : chapters) {
        terminals.push_back(std::make_unique<OnTerminal>(c.dir));
        if (!terminals.back()->start()) {
            std::printf("  (cannot start the programs)\n");
            return;
        }
    }
    for (int i = 0; i < runs; ++i)
        for (auto& t : terminals) t->run_once();
    for (std::size_t k = 0; k < chapters.size(); ++k) {
        const OnTerminal& t = *terminals[k];
        std::printf("\non a pseudo-terminal of 80x25, %ld lines of %s (to the last byte written):\n", lines,
                    chapters[k].kind);
        report("End", t.v_end, t.l_end);
        report("search for a missing word", t.v_search, t.l_search);
    }
    for (std::size_t k = 1; k < chapters.size(); ++k) {
        std::printf("\non a pseudo-terminal, %ld lines, %s / %s:\n", lines, chapters[k].kind, chapters[0].kind);
        report_ratio("vermo End", terminals[k]->v_end, terminals[0]->v_end);
        report_ratio("vermo search for a missing word", terminals[k]->v_search, terminals[0]->v_search);
        report_ratio("less End", terminals[k]->l_end, terminals[0]->l_end);
        report_ratio("less search for a missing word", terminals[k]->l_search, terminals[0]->l_search);
    }
}

// CPU used over a few seconds: vermo autoscrolling at speed 9 and waiting
// on its help screen, less waiting for a key.
void idle_cpu() {
    const std::string dir = make_book(20000, true);
    std::printf("\nCPU while waiting or scrolling (share of one core over 3 s, 80x25, sound on):\n");
    Pty vermo([&] { run_vermo(dir); });
    Pty less([&] { run_less(dir); });
    if (!vermo.wait_for("Use arrow keys", 5000)) std::printf("  (vermo's menu did not come)\n");
    vermo.time_to_quiet("\r");
    less.drain_for(500);
    auto share = [](Pty& p) {
        const double before = p.cpu_ms();
        p.drain_for(3000);
        return (p.cpu_ms() - before) / 3000.0 * 100.0;
    };
    const double reading = share(vermo);
    vermo.send("9");
    const double scrolling = share(vermo);
    vermo.time_to_quiet(" ");
    vermo.time_to_quiet(kF1);
    const double help = share(vermo);
    vermo.time_to_quiet(" ");
    const double less_waiting = share(less);
    std::printf("  vermo reading, waiting for a key     %6.2f %%\n", reading);
    std::printf("  vermo autoscroll at speed 9          %6.2f %%\n", scrolling);
    std::printf("  vermo help screen, waiting for a key %6.2f %%\n", help);
    std::printf("  less waiting for a key               %6.2f %%\n", less_waiting);
    std::filesystem::remove_all(dir);
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::vector<long> sizes;
    bool alone = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--alone") == 0) {
            alone = true;
        } else {
            sizes.push_back(std::atol(argv[i]));
        }
    }
    if (sizes.empty()) sizes = {1'000'000, 10'000'000};
    const bool have_less = !alone && std::system("command -v less >/dev/null 2>&1") == 0;
    for (long lines : sizes) {
        const std::vector<Chapter> chapters = {{"ASCII", make_book(lines, false)},
                                               {"UTF-8", make_book(lines, false, true)}};
        for (const Chapter& c : chapters) {
            if (c.dir.empty()) return 1;
            std::printf("\nchapter of %ld lines of %s, %.1f MB\n", lines, c.kind,
                        static_cast<double>(std::filesystem::file_size(c.dir + "/chapter.txt")) / 1e6);
        }
        const int runs = lines > 2'000'000 ? 5 : 9;
        run_alone(chapters, lines, runs);
        if (have_less) {
            run_on_terminal(chapters, lines, runs);
        } else if (!alone) {
            std::printf("  (less is not installed: no terminal runs)\n");
        }
        for (const Chapter& c : chapters) std::filesystem::remove_all(c.dir);
    }
    if (have_less) idle_cpu();
    return 0;
}
