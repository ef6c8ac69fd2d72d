// How long the tutor's lessons last and what the song costs:
//   - the length of each lesson run straight through, on the virtual clock
//     and on a real terminal (a pseudo-terminal of 100x30, as in tmux), the
//     user typing "1" and a space in turn every 5 ms, which answers every
//     prompt and question at once and nothing else;
//   - the song alone (the song screen and its 51 bars, no key typed) on a
//     real terminal: its length and its CPU time, against two peers started
//     beside it: the same number of notes of the same lengths played with
//     nothing drawn (what the sound player costs), and a program idling in
//     a poll_key loop for the song's length.
// Usage: bench_tutor_lessons [ROUNDS [SECTION...]]   (default 3 rounds;
// sections 1-6, default all; "-" for none: the song only)
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/linux/run_real.h"
#include "console/platform/platform.h"
#include "console/virtual/virtual_platform.h"
#include "console/sound.h"
#include "tutor/section5.h"
#include "tutor/sections.h"
#include "pty_child.h"

namespace {

using Clock = std::chrono::steady_clock;

using Section = void (*)(tutor::SectionMark&, const std::string&);
const Section kSections[] = {tutor::run_section1, tutor::run_section2, tutor::run_section3,
                             tutor::run_section4, tutor::run_section5, tutor::run_section6};

Section g_section = nullptr;
int g_report_fd = -1;     // the child's seconds go back through this pipe
double g_idle_seconds = 0;

void report(double seconds) {
    if (write(g_report_fd, &seconds, sizeof seconds) != sizeof seconds) std::_Exit(3);
}

double seconds_since(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

void section_main() {
    tutor::SectionMark mark = tutor::SectionMark::NotVisited;
    const auto start = Clock::now();
    g_section(mark, "Ada");
    report(seconds_since(start));
}

void song_main() {
    const auto start = Clock::now();
    tutor::draw_song_screen();
    tutor::play_song();
    report(seconds_since(start));
    con::delay_ms(300);   // the final note dies away
}

// The song's 306 picked notes and its final bass note, nothing drawn.
void notes_main() {
    for (int i = 0; i < 51 * 6; ++i) con::play_music("mfT60l15o0g");
    con::play_music("mfT60l18o0g");
    con::delay_ms(300);
}

void idle_main() {
    const auto end = Clock::now() + std::chrono::duration<double>(g_idle_seconds);
    while (Clock::now() < end) con::poll_key();
}

struct Child {
    pid_t pid = -1;
    int master = -1;
    int report = -1;
};

Child start_on_pty(void (*program)()) {
    int fds[2];
    if (pipe(fds) != 0) std::exit(1);
    Child c;
    c.pid = bench::fork_on_pty(c.master);
    if (c.pid == 0) {
        close(fds[0]);
        g_report_fd = fds[1];
        _exit(con::run_real(program));
    }
    close(fds[1]);
    c.report = fds[0];
    return c;
}

struct Finished {
    double length_s = -1;   // as the child measured it
    double cpu_s = 0;
};

// Reads everything the children send until they end; while `typing`, the
// user's keys go to the first child every 5 ms.
std::vector<Finished> drive(std::vector<Child> children, bool typing) {
    std::vector<Finished> done(children.size());
    std::vector<bool> open(children.size(), true);
    char buf[65536];
    const char keys[] = {'1', ' '};
    std::size_t typed = 0;
    auto next_key = Clock::now();
    while (std::find(open.begin(), open.end(), true) != open.end()) {
        std::vector<pollfd> fds;
        for (std::size_t i = 0; i < children.size(); ++i)
            fds.push_back({open[i] ? children[i].master : -1, POLLIN, 0});
        poll(fds.data(), fds.size(), 5);
        for (std::size_t i = 0; i < children.size(); ++i) {
            if (!open[i] || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            if (read(children[i].master, buf, sizeof buf) <= 0) open[i] = false;   // EIO: ended
        }
        if (typing && open[0] && Clock::now() >= next_key) {
            if (write(children[0].master, &keys[typed++ % 2], 1) != 1) open[0] = false;
            next_key += std::chrono::milliseconds(5);
        }
    }
    for (std::size_t i = 0; i < children.size(); ++i) {
        rusage ru{};
        int status = 0;
        wait4(children[i].pid, &status, 0, &ru);
        done[i].cpu_s = static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
                        static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
        double s = -1;
        if (read(children[i].report, &s, sizeof s) == sizeof s) done[i].length_s = s;
        close(children[i].report);
        close(children[i].master);
    }
    return done;
}

// The section on the virtual clock with the same keys, one typed each time
// the section waits for the user.
double virtual_length(Section section) {
    std::string keys;
    for (int i = 0; i < 3000; ++i) keys += "\"1\" Space ";
    double length = -1;
    con::VirtualOptions options;
    options.keys = keys;
    con::run_virtual([&] {
        tutor::SectionMark mark = tutor::SectionMark::NotVisited;
        const con::Time start = con::platform().now();
        section(mark, "Ada");
        length = static_cast<double>(con::platform().now() - start) / con::kUnitsPerSecond;
    }, options);
    return length;
}

double virtual_song_length() {
    double length = -1;
    con::VirtualOptions options;
    options.settle = con::ms_to_units(200000);
    con::run_virtual([&] {
        const con::Time start = con::platform().now();
        tutor::draw_song_screen();
        tutor::play_song();
        length = static_cast<double>(con::platform().now() - start) / con::kUnitsPerSecond;
    }, options);
    return length;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double minimum(const std::vector<double>& v) {
    return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    std::vector<int> sections;
    for (int i = 2; i < argc; ++i) {
        int s = std::atoi(argv[i]);
        if (s >= 1 && s <= 6) sections.push_back(s);
    }
    if (sections.empty() && !(argc > 2 && std::strcmp(argv[2], "-") == 0))
        sections = {1, 2, 3, 4, 5, 6};

    std::printf("lessons run straight through (\"1\" and a space typed in turn):\n");
    std::printf("  %-9s %10s %14s %14s\n", "section", "virtual s", "real s (min)", "real s (med)");
    for (int s : sections) {
        g_section = kSections[s - 1];
        std::vector<double> real;
        for (int r = 0; r < rounds; ++r) real.push_back(drive({start_on_pty(section_main)}, true)[0].length_s);
        std::printf("  %-9d %10.3f %14.3f %14.3f\n", s, virtual_length(g_section), minimum(real),
                    median(real));
        std::fflush(stdout);
    }

    const double song_virtual = virtual_song_length();
    std::printf("the song alone, no key typed (virtual %.3f s), beside its notes with nothing"
                " drawn and an idle poll_key loop:\n",
                song_virtual);
    std::vector<double> lengths, song_cpu, notes_cpu, idle_cpu;
    for (int r = 0; r < rounds; ++r) {
        g_idle_seconds = song_virtual;
        auto done = drive({start_on_pty(song_main), start_on_pty(notes_main), start_on_pty(idle_main)},
                          false);
        lengths.push_back(done[0].length_s);
        song_cpu.push_back(100.0 * done[0].cpu_s / song_virtual);
        notes_cpu.push_back(100.0 * done[1].cpu_s / song_virtual);
        idle_cpu.push_back(100.0 * done[2].cpu_s / song_virtual);
        std::printf("  round %d: %.3f s long; CPU song %.3f s (%.2f %% of a core), notes alone %.3f s"
                    " (%.2f %%), idle %.3f s (%.2f %%)\n",
                    r + 1, done[0].length_s, done[0].cpu_s, song_cpu.back(), done[1].cpu_s,
                    notes_cpu.back(), done[2].cpu_s, idle_cpu.back());
        std::fflush(stdout);
    }
    std::vector<double> ratios;
    for (std::size_t i = 0; i < song_cpu.size(); ++i)
        ratios.push_back(notes_cpu[i] > 0 ? song_cpu[i] / notes_cpu[i] : 0);
    std::printf("song: length min %.3f s, median %.3f s; CPU min %.2f %%, median %.2f %% of a core;"
                " song / its notes alone min %.2f, median %.2f\n",
                minimum(lengths), median(lengths), minimum(song_cpu), median(song_cpu),
                minimum(ratios), median(ratios));
    return 0;
}
