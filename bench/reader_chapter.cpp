// The viewer on a generated chapter of 1,000,000 lines: the time from Enter
// to the first page, End, PgUp, an Up that moves the buffer back, Home, and a
// backward move near the start against one near the end; then the peak
// resident size.
//
// Run twice over: once on the virtual platform, whose waits return at once
// (the work itself), once on the real terminal platform, on a pseudo-terminal of
// 100x30, which is what a user meets (its key checks and screen updates
// included).
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/linux/run_real.h"
#include "console/platform/console_state.h"
#include "console/virtual/virtual_platform.h"
#include "reader/config.h"
#include "reader/menumake.h"
#include "reader/music.h"
#include "reader/viewer.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// One pass of the key loop on this extended key, timed.
double key(std::uint8_t scan) {
    con::keys().push(con::KeyCode::scan(scan));
    auto t0 = Clock::now();
    vermo::DISPLAYPASS();
    return ms_since(t0);
}

std::int64_t bottom_line() {
    std::int64_t start = vermo::MORE || vermo::LESS ? vermo::FILECOUNT - 399 : 1;
    return start + vermo::DC - 1;
}

// Times GETLESS with the buffer's end at about file line `at`, median of runs.
double backward_move_at(std::int64_t at) {
    std::vector<double> runs;
    for (int i = 0; i < 9; ++i) {
        vermo::GETFIRST();
        while (vermo::FILECOUNT < at && vermo::MORE) {
            vermo::DC = 376;
            vermo::GETMORE();
        }
        vermo::DC = 24;
        auto t0 = Clock::now();
        vermo::GETLESS();
        runs.push_back(ms_since(t0));
    }
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

// The figures on whatever platform is installed, with the chapter in its
// current directory.
void measure(std::FILE* out, bool backward_moves) {
    vermo::MUSICON = false;   // the effects' own delays are no part of the work
    vermo::U = vermo::kNoKey;
    auto t0 = Clock::now();
    if (!vermo::INFILE.open(con::files_folder(), "chapter.txt")) {
        std::fprintf(out, "cannot open the chapter\n");
        return;
    }
    vermo::FIRSTTIME = true;
    vermo::start_chapter();   // as FIRSTINFO begins
    vermo::MENUBAR();
    vermo::DC = 24;
    vermo::DOSOMETHING();
    std::fprintf(out, "  Enter to first page        %8.2f ms\n", ms_since(t0));

    double end = key(con::scan::End);
    std::fprintf(out, "  End                        %8.2f ms   (bottom line %lld)\n", end,
                 static_cast<long long>(bottom_line()));
    double pgup = key(con::scan::PgUp);
    std::fprintf(out, "  PgUp                       %8.2f ms   (bottom line %lld)\n", pgup,
                 static_cast<long long>(bottom_line()));
    // Up until the pass that moves the buffer back.
    double up = 0;
    for (int i = 0; i < 400; ++i) {
        const std::int64_t before = vermo::FILECOUNT;
        double t = key(con::scan::Up);
        if (vermo::FILECOUNT != before) {
            up = t;
            break;
        }
    }
    std::fprintf(out, "  Up moving the buffer back  %8.2f ms   (bottom line %lld)\n", up,
                 static_cast<long long>(bottom_line()));
    double home = key(con::scan::Home);
    std::fprintf(out, "  Home                       %8.2f ms   (bottom line %lld)\n", home,
                 static_cast<long long>(bottom_line()));
    if (backward_moves) {
        std::fprintf(out, "  backward move at line 1,000    %8.3f ms\n", backward_move_at(1000));
        std::fprintf(out, "  backward move at line 900,000  %8.3f ms\n", backward_move_at(900000));
    }
    vermo::INFILE.close();
}

// On the virtual platform, whose waits cost no time and where no key comes
// but those the benchmark hands the viewer.
void run_alone(const std::string& dir) {
    std::printf("\nthe work alone (waits return at once):\n");
    con::VirtualOptions options;
    options.dir = dir;
    options.settle = con::ms_to_units(3600 * 1000);
    con::run_virtual([] { measure(stdout, true); }, options);
}

// The terminal run's report, written to a pipe: its stdout is the terminal.
std::FILE* g_report = nullptr;

void terminal_main() {
    measure(g_report, false);
    std::fflush(g_report);
    con::end_program(0);
}

void run_on_terminal(const std::string& dir) {
    std::printf("\non the terminal platform (a pseudo-terminal of 100x30):\n");
    std::fflush(stdout);
    int report[2];
    if (::pipe(report) != 0) return;
    winsize ws{};
    ws.ws_row = 30;
    ws.ws_col = 100;
    int master = -1;
    pid_t pid = ::forkpty(&master, nullptr, nullptr, &ws);
    if (pid < 0) {
        std::perror("forkpty");
        return;
    }
    if (pid == 0) {
        ::close(report[0]);
        g_report = ::fdopen(report[1], "w");
        ::setenv("TERM", "xterm-256color", 1);
        if (!g_report || ::chdir(dir.c_str()) != 0) ::_exit(1);
        ::_exit(con::run_real(terminal_main));
    }
    ::close(report[1]);
    // What the program draws is read and dropped, as a terminal would take it.
    char buf[65536];
    while (::read(master, buf, sizeof buf) > 0) {
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(master);
    ssize_t n;
    while ((n = ::read(report[0], buf, sizeof buf)) > 0) std::fwrite(buf, 1, static_cast<std::size_t>(n), stdout);
    ::close(report[0]);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::printf("  (the run failed: status %d)\n", status);
}

}  // namespace

int main() {
    char tmpl[] = "/tmp/vermo-bench-XXXXXX";
    const char* dir = ::mkdtemp(tmpl);
    if (!dir) return 1;
    {
        std::ofstream out(std::string(dir) + "/chapter.txt", std::ios::binary);
        char line[96];
        for (int i = 1; i <= 1000000; ++i) {
            int n = std::snprintf(line, sizeof line, "%07d  A line of the generated chapter, of some sixty characters.\n", i);
            out.write(line, n);
        }
    }
    std::printf("chapter of 1,000,000 lines, %.1f MB\n",
                static_cast<double>(std::filesystem::file_size(std::string(dir) + "/chapter.txt")) / 1e6);
    run_alone(dir);
    rusage ru{};
    ::getrusage(RUSAGE_SELF, &ru);
    std::printf("\npeak resident size %.1f MB\n", static_cast<double>(ru.ru_maxrss) / 1024.0);
    run_on_terminal(dir);
    std::filesystem::remove_all(dir);
    return 0;
}
