// The bytes a terminal gets while a chapter is read: each Down and each
// PgDn, vermo beside less in the same run, on the sample book's almanac
// (prose and tables, every line its own) and on a generated chapter (lines
// that differ only in their numbers); then what autoscroll at speed 9 sends
// a second and per page update.  Both programs run on pseudo-terminals of
// 80x25 with TERM=xterm-256color; then the almanac again on xterm-256color,
// screen, linux and vt100 at 80x25, 100x30 and 132x43.
//
//   bench_reader_bytes [DOWNS [PGDNS]]   (default 60 Downs, 12 PgDns)
//   bench_reader_bytes --scripts [DOWNS [PGDNS]]   (UTF-8 chapters beyond
//       code page 437, every script shown beside the PC's look)
//
// A key's bytes are all the program writes from the key until it has been
// quiet for 150 ms.  Figures are min / median / mean over the keys; the
// last ratio is that of all the bytes.
#include <poll.h>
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
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "console/linux/run_real.h"
#include "figures.h"
#include "pty_child.h"
#include "reader/vermo.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// The terminal the programs run on.
struct Screen {
    const char* term = "xterm-256color";
    unsigned short rows = 25, cols = 80;
};

// A program on a pseudo-terminal, its output counted.
class Subject {
public:
    explicit Subject(const std::function<void()>& child, Screen screen = {}) {
        pid_ = bench::fork_on_pty(master_, screen.rows, screen.cols);
        if (pid_ == 0) {
            setenv("TERM", screen.term, 1);
            child();
            _exit(127);
        }
    }
    ~Subject() {
        kill(pid_, SIGKILL);
        read_for(50);
        waitpid(pid_, nullptr, 0);
        close(master_);
    }
    Subject(const Subject&) = delete;
    Subject& operator=(const Subject&) = delete;

    // Sends the keys; the bytes written from then until `quiet_ms` pass with
    // nothing (at most 3 s for the first byte).
    std::size_t bytes_for(const std::string& keys, int quiet_ms = 150) {
        const auto t0 = Clock::now();
        if (write(master_, keys.data(), keys.size()) < 0) std::perror("write");
        std::size_t total = read_some(3000);
        last_ms_ = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        if (total == 0) return 0;
        while (std::size_t n = read_some(quiet_ms)) {
            total += n;
            last_ms_ = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        }
        return total;
    }
    // Of the last bytes_for: from the keys written to the update's last
    // byte read, the frame's time as the terminal meets it.
    double frame_ms() const { return last_ms_; }
    // Reads for `ms`, whatever comes; the bytes.
    std::size_t read_for(double ms) {
        std::size_t total = 0;
        const auto end = Clock::now() + std::chrono::duration<double, std::milli>(ms);
        for (auto now = Clock::now(); now < end; now = Clock::now())
            total += read_some(static_cast<int>(std::chrono::duration<double, std::milli>(end - now).count()) + 1);
        return total;
    }
    // Reads until the output shows `text`; false after `ms`.
    bool wait_for(const std::string& text, double ms) {
        seen_.clear();
        const auto end = Clock::now() + std::chrono::duration<double, std::milli>(ms);
        while (seen_.find(text) == std::string::npos) {
            if (Clock::now() > end) return false;
            read_some(20);
        }
        return true;
    }
    // The program's write() calls so far (each screen update is one), -1
    // when /proc does not tell.
    long writes() const {
        std::ifstream io("/proc/" + std::to_string(pid_) + "/io");
        std::string name;
        long value = -1;
        while (io >> name >> value)
            if (name == "syscw:") return value;
        return -1;
    }

private:
    std::size_t read_some(int timeout_ms) {
        pollfd p {master_, POLLIN, 0};
        if (poll(&p, 1, timeout_ms) <= 0) return 0;
        char buf[65536];
        const ssize_t n = read(master_, buf, sizeof buf);
        if (n <= 0) return 0;
        seen_.append(buf, static_cast<std::size_t>(n));
        if (seen_.size() > 65536) seen_.erase(0, seen_.size() - 4096);
        return static_cast<std::size_t>(n);
    }

    pid_t pid_ = -1;
    int master_ = -1;
    std::string seen_;
    double last_ms_ = 0;
};

// A book of two chapters in a new folder: the sample book's `copied`
// chapter, then `made` of `lines` lines, line i written by `line`.
std::string two_chapter_book(const char* copied, const char* made, const char* titles, int lines,
                             const std::function<void(std::ofstream&, int)>& line) {
    char tmpl[] = "/tmp/vermo-bytes-XXXXXX";
    if (mkdtemp(tmpl) == nullptr) return {};
    const std::string dir = tmpl;
    fs::copy_file(std::string(BOOK_DIR) + "/" + copied, dir + "/" + copied);
    std::ofstream cfg(dir + "/BOOK.CFG", std::ios::binary);
    cfg << "Bytes\n\n\n\n\nno sound\n\n" << titles;
    for (int i = 0; i < 18; ++i) cfg << "\n";
    cfg << copied << "\n" << made << "\n";
    std::ofstream out(dir + "/" + made, std::ios::binary);
    for (int i = 1; i <= lines; ++i) line(out, i);
    return dir;
}

// The sample almanac and `lines` generated lines.
std::string make_book(int lines) {
    return two_chapter_book("almanac.txt", "chapter.txt", "The almanac\nThe generated chapter\n", lines,
                            [](std::ofstream& out, int i) {
                                out << std::string(9 - std::to_string(i).size(), '0') << i
                                    << "  A line of the generated chapter, of some sixty letters.\n";
                            });
}

const char* const kDown = "\x1b[B";
const char* const kPgDn = "\x1b[6~";

// vermo on the book's chapter `entry` (1 or 2), its first page shown.
bool open_in_vermo(Subject& vermo, int entry) {
    if (!vermo.wait_for("Use arrow keys", 5000)) return false;
    vermo.read_for(300);
    for (int i = 1; i < entry; ++i) vermo.bytes_for(kDown);
    vermo.bytes_for("\r", 600);
    return true;
}

void run_vermo(const std::string& dir) {
    if (chdir(dir.c_str()) != 0) _exit(1);
    _exit(con::run_real(vermo_main, dir));
}

void run_less(const std::string& dir, const char* file) {
    if (chdir(dir.c_str()) != 0) _exit(1);
    unsetenv("LESS");
    unsetenv("LESSOPEN");
    setenv("LESSHISTFILE", "-", 1);
    execlp("less", "less", file, static_cast<char*>(nullptr));
}

// The bytes of `count` presses of each program's key.
void keys_side_by_side(const char* what, Subject& vermo, const char* vermo_key, Subject& less,
                       const char* less_key, int count) {
    Figures ours, theirs;
    for (int i = 0; i < count; ++i) {
        ours.runs.push_back(static_cast<double>(vermo.bytes_for(vermo_key)));
        theirs.runs.push_back(static_cast<double>(less.bytes_for(less_key)));
    }
    auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
    std::printf("  %-5s vermo %5.0f / %5.0f / %7.1f   less %5.0f / %5.0f / %7.1f   ratio %5.2f / %5.2f / %5.2f\n",
                what, ours.min(), ours.median(), ours.sum() / count, theirs.min(), theirs.median(),
                theirs.sum() / count, ratio(ours.min(), theirs.min()), ratio(ours.median(), theirs.median()),
                ratio(ours.sum(), theirs.sum()));
}

void chapter_moves(const std::string& dir, int entry, const char* file, const char* title, int downs, int pgdns,
                   Screen screen = {}) {
    std::printf("%s, bytes per key (min / median / mean):\n", title);
    Subject vermo([&] { run_vermo(dir); }, screen);
    Subject less([&] { run_less(dir, file); }, screen);
    if (!open_in_vermo(vermo, entry)) {
        std::printf("  (vermo's menu did not come)\n");
        return;
    }
    less.read_for(500);
    keys_side_by_side("Down", vermo, kDown, less, "j", downs);
    keys_side_by_side("PgDn", vermo, kPgDn, less, "f", pgdns);
}

// Autoscroll at speed 9 for three seconds.
void autoscroll(const std::string& dir, int entry, const char* title) {
    Subject vermo([&] { run_vermo(dir); });
    if (!open_in_vermo(vermo, entry)) return;
    const long writes_before = vermo.writes();
    const auto t0 = Clock::now();
    vermo.bytes_for("9", 0);
    const std::size_t bytes = vermo.read_for(3000);
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    const long updates = writes_before < 0 ? -1 : vermo.writes() - writes_before;
    vermo.bytes_for(" ");
    std::printf("autoscroll at speed 9, %s: %.0f bytes/s", title, static_cast<double>(bytes) / seconds);
    if (updates > 0) std::printf(", %.1f updates/s, %.0f bytes per update", updates / seconds,
                                 static_cast<double>(bytes) / static_cast<double>(updates));
    std::printf("\n");
}

// --scripts: bytes and frame time per key on UTF-8 chapters beyond code
// page 437 (the sample book's chapter in four scripts, and a generated
// Russian one), vermo showing every script beside vermo in the PC's look
// (VERMO_PC_LOOK, the screen of before) and less, in a UTF-8 locale.
std::string make_scripts_book(int lines) {
    return two_chapter_book("scripts.txt", "russian.txt", "Four scripts\nRussian\n", lines, [](std::ofstream& out, int i) {
        out << "Строка " << i << ": смотритель маяка считает корабли, которые возвращаются домой.\n";
    });
}

void scripts_moves(const std::string& dir, int entry, const char* file, const char* title, int downs, int pgdns) {
    std::printf("%s, per key (min / median / mean):\n", title);
    auto start = [&](bool pc_look) {
        return [&dir, pc_look] {
            setenv("LC_ALL", "C.UTF-8", 1);
            if (pc_look) setenv("VERMO_PC_LOOK", "1", 1);
            else unsetenv("VERMO_PC_LOOK");
            run_vermo(dir);
        };
    };
    Subject cells(start(false)), pc(start(true));
    Subject less([&] {
        setenv("LC_ALL", "C.UTF-8", 1);
        run_less(dir, file);
    });
    if (!open_in_vermo(cells, entry) || !open_in_vermo(pc, entry)) {
        std::printf("  (vermo's menu did not come)\n");
        return;
    }
    less.read_for(500);
    for (const auto& [what, key, less_key, count] :
         {std::tuple<const char*, const char*, const char*, int>{"Down", kDown, "j", downs}, {"PgDn", kPgDn, "f", pgdns}}) {
        if (count == 0) continue;   // a chapter of a page and a little: no page to move on by
        Figures b_cells, b_pc, b_less, t_cells, t_pc;
        for (int i = 0; i < count; ++i) {
            b_cells.runs.push_back(static_cast<double>(cells.bytes_for(key)));
            t_cells.runs.push_back(cells.frame_ms());
            b_pc.runs.push_back(static_cast<double>(pc.bytes_for(key)));
            t_pc.runs.push_back(pc.frame_ms());
            b_less.runs.push_back(static_cast<double>(less.bytes_for(less_key)));
        }
        std::printf("  %-5s bytes: every script %5.0f / %5.0f / %7.1f   PC look %5.0f / %5.0f / %7.1f   less %5.0f / %5.0f / %7.1f\n",
                    what, b_cells.min(), b_cells.median(), b_cells.sum() / count, b_pc.min(), b_pc.median(),
                    b_pc.sum() / count, b_less.min(), b_less.median(), b_less.sum() / count);
        std::printf("  %-5s frame: every script %6.2f / %6.2f ms   PC look %6.2f / %6.2f ms   ratio %4.2f / %4.2f\n", what,
                    t_cells.min(), t_cells.median(), t_pc.min(), t_pc.median(),
                    t_pc.min() > 0 ? t_cells.min() / t_pc.min() : 0.0,
                    t_pc.median() > 0 ? t_cells.median() / t_pc.median() : 0.0);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const bool scripts = argc > 1 && std::strcmp(argv[1], "--scripts") == 0;
    if (scripts) {
        --argc;
        ++argv;
    }
    const int downs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    const int pgdns = argc > 2 ? std::max(1, std::atoi(argv[2])) : 12;
    if (std::system("command -v less >/dev/null 2>&1") != 0) {
        std::printf("less is not installed: nothing to compare with\n");
        return 1;
    }
    if (scripts) {
        const std::string dir = make_scripts_book(3000);
        if (dir.empty()) return 1;
        scripts_moves(dir, 1, "scripts.txt", "the sample book's chapter in four scripts (42 rows)", std::min(downs, 15), 0);
        scripts_moves(dir, 2, "russian.txt", "a generated Russian chapter", downs, pgdns);
        fs::remove_all(dir);
        return 0;
    }
    const std::string dir = make_book(3000);
    if (dir.empty()) return 1;
    chapter_moves(dir, 1, "almanac.txt", "the sample almanac", downs, pgdns);
    chapter_moves(dir, 2, "chapter.txt", "a generated chapter", downs, pgdns);
    autoscroll(dir, 1, "the sample almanac");
    autoscroll(dir, 2, "a generated chapter");
    // The almanac on other terminal types and sizes (a third of the keys).
    for (const char* term : {"xterm-256color", "screen", "linux", "vt100"}) {
        for (const auto& [rows, cols] : {std::pair<unsigned short, unsigned short>{25, 80}, {30, 100}, {43, 132}}) {
            const std::string title = std::string("the sample almanac on ") + term + " " + std::to_string(cols) +
                                      " x " + std::to_string(rows);
            chapter_moves(dir, 1, "almanac.txt", title.c_str(), std::max(1, downs / 3), std::max(1, pgdns / 2),
                          {term, rows, cols});
        }
    }
    fs::remove_all(dir);
    return 0;
}
