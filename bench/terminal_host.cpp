// What the terminal platform costs, measured on a pseudo-terminal of 100x30
// (as in tmux or any terminal window):
//   - the bytes sent for the first screen, full-screen redraws in which
//     every cell changes (text in one colour; every cell in colours of its
//     own), one changed character, and one changed colour;
//   - the CPU time of a program idling in a poll_key loop, and in a loop of
//     key_pressed.
// Usage: bench_terminal_host [-v] [IDLE_SECONDS]   (default 10; -v shows
// the bytes of the small bursts)
//        bench_terminal_host --check   (the drawing only; fails when an
// update costs more than its budget)
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <poll.h>
#include <unistd.h>

#include <dirent.h>

#include <chrono>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/linux/run_real.h"
#include "pty_child.h"

namespace {

using Clock = std::chrono::steady_clock;

// Long enough that each step's output is a burst of its own.
constexpr long kStepPause = 400;
double g_idle_seconds = 10;

void fill_screen(char ch, int shift) {
    for (int row = 1; row <= 25; ++row) {
        for (int col = 1; col <= 80; ++col) {
            con::set_colours((row + col + shift) % 16, (row + shift) % 8);
            con::move_cursor(row, col);
            con::write_text(std::string(1, ch), false);
        }
    }
}

// Text in one colour, as most of the programs' screens are.
void text_screen(char first) {
    con::set_colours(14, 1);
    for (int row = 1; row <= 25; ++row) {
        con::move_cursor(row, 1);
        std::string line;
        for (int col = 0; col < 80; ++col) line += static_cast<char>(first + (row + col) % 26);
        con::write_text(line, false);
    }
}

void drawing_main() {
    text_screen('a');
    con::delay_ms(kStepPause);
    text_screen('A');             // every character changes, one colour
    con::delay_ms(kStepPause);
    fill_screen('A', 0);
    con::delay_ms(kStepPause);
    fill_screen('B', 1);          // every cell changes, character and colour
    con::delay_ms(kStepPause);
    con::set_colours(3, 4);       // row 12 column 40 holds 'B' in 3 on 4
    con::move_cursor(12, 40);
    con::write_text("C", false);  // the character alone
    con::delay_ms(kStepPause);
    con::set_colours(14, 2);
    con::move_cursor(12, 40);
    con::write_text("C", false);  // the colour alone
    con::delay_ms(kStepPause);
    con::end_program(0);
}

void idle_main() {
    auto end = Clock::now() + std::chrono::duration<double>(g_idle_seconds);
    while (Clock::now() < end) con::poll_key();
    con::end_program(0);
}

// key_pressed returns at once; a loop of nothing else must still not spin.
void check_main() {
    auto end = Clock::now() + std::chrono::duration<double>(g_idle_seconds);
    while (Clock::now() < end) con::key_pressed();
    con::end_program(0);
}

struct Burst {
    double at_ms;
    std::size_t bytes;
    std::string head;   // the first bytes, to show
};

struct Run {
    std::vector<Burst> bursts;
    double cpu_s = 0;
    int status = 0;
    // CPU seconds of the program's main thread and of its other threads
    // (the sound host's), sampled shortly before the end.
    double main_thread_s = -1, other_threads_s = 0;
};

// utime + stime of one thread, from /proc.
double thread_cpu(pid_t pid, const std::string& tid) {
    std::string path = "/proc/" + std::to_string(pid) + "/task/" + tid + "/stat";
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return 0;
    char line[1024];
    std::size_t n = std::fread(line, 1, sizeof line - 1, f);
    std::fclose(f);
    line[n] = 0;
    const char* p = std::strrchr(line, ')');
    if (!p) return 0;
    unsigned long utime = 0, stime = 0;
    // Fields after the command: state is 3, utime 14, stime 15.
    std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime);
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

void sample_threads(pid_t pid, Run& run) {
    std::string dir = "/proc/" + std::to_string(pid) + "/task";
    DIR* d = opendir(dir.c_str());
    if (!d) return;
    run.main_thread_s = 0;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.') continue;
        double t = thread_cpu(pid, e->d_name);
        if (std::to_string(pid) == e->d_name) run.main_thread_s += t;
        else run.other_threads_s += t;
    }
    closedir(d);
}

// Runs `program` on a fresh pseudo-terminal, reading everything it sends;
// output separated by 150 ms of quiet makes separate bursts.
Run run_on_pty(void (*program)(), double sample_at_s = -1) {
    Run run;
    int master = -1;
    pid_t pid = bench::fork_on_pty(master);
    if (pid == 0) {
        _exit(con::run_real(program));
    }
    auto start = Clock::now();
    auto last = start;
    char buf[65536];
    bool sampled = sample_at_s < 0;
    for (;;) {
        if (!sampled && Clock::now() - start > std::chrono::duration<double>(sample_at_s)) {
            sample_threads(pid, run);
            sampled = true;
        }
        pollfd pfd {master, POLLIN, 0};
        if (poll(&pfd, 1, 100) <= 0) continue;
        ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0) break;   // EIO: the program has ended
        auto t = Clock::now();
        double at = std::chrono::duration<double, std::milli>(t - start).count();
        if (run.bursts.empty() || t - last > std::chrono::milliseconds(150))
            run.bursts.push_back({at, 0, {}});
        run.bursts.back().bytes += static_cast<std::size_t>(n);
        std::string& head = run.bursts.back().head;
        head.append(buf, static_cast<std::size_t>(std::min<ssize_t>(n, 200 - static_cast<ssize_t>(std::min<std::size_t>(head.size(), 200)))));
        last = t;
    }
    rusage ru {};
    wait4(pid, &run.status, 0, &ru);
    run.cpu_s = ru.ru_utime.tv_sec + ru.ru_stime.tv_sec +
                (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
    close(master);
    return run;
}

}  // namespace

// What each burst may cost at most.  A full redraw: about a byte a cell in
// one colour, a colour change and the glyph a cell when every cell has its
// own.  A changed cell: the cursor move (8 bytes), both colours (10) and the
// glyph; a changed colour alone: a step back, the colours and the glyph.
// Nothing else, such as attributes turned off at the end of an update.
struct Budget {
    std::size_t burst;
    std::size_t bytes;
};
constexpr Budget kBudgets[] = {{1, 2300}, {3, 14500}, {4, 19}, {5, 12}};

int main(int argc, char** argv) {
    bool show = false, check = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-v") == 0) show = true;
        else if (std::strcmp(argv[i], "--check") == 0) check = true;
        else g_idle_seconds = std::atof(argv[i]);
    }

    Run draw = run_on_pty(drawing_main);
    const char* names[] = {"start-up and first screen",
                           "full redraw, one colour",
                           "full redraw to many colours",
                           "full redraw, many colours",
                           "one changed character",
                           "one changed colour",
                           "end"};
    constexpr std::size_t kBursts = sizeof names / sizeof names[0];
    std::printf("bytes sent to a 100x30 xterm-256color terminal:\n");
    for (std::size_t i = 0; i < draw.bursts.size(); ++i)
    {
        const Burst& b = draw.bursts[i];
        std::printf("  %-28s %7zu bytes\n", i < kBursts ? names[i] : "(more)", b.bytes);
        if (show && b.bytes <= 200) {
            std::string text;
            for (unsigned char c : b.head) {
                if (c == 27) text += "\\e";
                else if (c < 32) text += {'^', static_cast<char>(c + 64)};
                else text += static_cast<char>(c);
            }
            std::printf("      %s\n", text.c_str());
        }
    }
    if (draw.bursts.size() != kBursts)
        std::printf("  (expected %zu bursts, got %zu)\n", kBursts, draw.bursts.size());
    if (check) {
        bool ok = draw.bursts.size() == kBursts && WIFEXITED(draw.status) && WEXITSTATUS(draw.status) == 0;
        for (const Budget& b : kBudgets) {
            if (b.burst < draw.bursts.size() && draw.bursts[b.burst].bytes > b.bytes) {
                std::printf("over budget: %s, %zu bytes (at most %zu)\n", names[b.burst],
                            draw.bursts[b.burst].bytes, b.bytes);
                ok = false;
            }
        }
        return ok ? 0 : 1;
    }

    Run idle = run_on_pty(idle_main, g_idle_seconds * 0.9);
    std::printf("idle poll_key loop for %.1f s: %.3f s CPU = %.2f %% of one core\n", g_idle_seconds,
                idle.cpu_s, 100.0 * idle.cpu_s / g_idle_seconds);
    if (idle.main_thread_s >= 0) {
        double span = g_idle_seconds * 0.9;
        std::printf("  in the first %.1f s: program thread %.2f %%, other (sound host) threads %.2f %%\n",
                    span, 100.0 * idle.main_thread_s / span, 100.0 * idle.other_threads_s / span);
    }
    Run checks = run_on_pty(check_main);
    std::printf("key_pressed loop for %.1f s: %.3f s CPU = %.2f %% of one core\n", g_idle_seconds,
                checks.cpu_s, 100.0 * checks.cpu_s / g_idle_seconds);
    return WIFEXITED(draw.status) && WEXITSTATUS(draw.status) == 0 && WIFEXITED(idle.status) &&
                   WEXITSTATUS(idle.status) == 0
               ? 0
               : 1;
}
