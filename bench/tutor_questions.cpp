// What the tutor's questions cost:
//   - on the virtual clock, how long the Correct and Wrong screens last and
//     how long a whole test (Section 6) takes with every answer right and
//     every key pressed the moment the program waits for it;
//   - in a real terminal (a pseudo-terminal of 100x30), the CPU used by a
//     program waiting at a question, beside two peers in the same run: a
//     bare poll_key loop and a blocked read() (cat).
// Usage: bench_tutor_questions [SECONDS [RUNS]]   (default 3 seconds, 5 runs)
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <poll.h>
#include <unistd.h>

#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/linux/run_real.h"
#include "console/virtual/virtual_platform.h"
#include "tutor/questions.h"
#include "tutor/sections.h"
#include "pty_child.h"

namespace {

using Clock = std::chrono::steady_clock;

double units_to_s(con::Time t) { return static_cast<double>(t) / con::kUnitsPerSecond; }

// Virtual seconds from the start of fn to its return, keys typed from the
// script as the program waits for them.
double virtual_seconds(const std::function<void()>& fn, const std::string& keys) {
    con::VirtualOptions options;
    options.keys = keys;
    options.settle = con::ms_to_units(600'000);
    con::VirtualResult r = con::run_virtual(fn, options);
    if (!r.ended) std::printf("  (the run did not end by itself)\n");
    return units_to_s(r.end_time);
}

void report_virtual() {
    tutor::ScoreTally tally;
    const double correct = virtual_seconds([&] { tutor::show_correct("Bob", tally); }, "");
    const double wrong = virtual_seconds([&] { tutor::show_wrong("Bob", tally); }, "");
    // The script's next token is read at the program's next wait for the
    // user, which after an answer is the feedback screen's closing wait of
    // one second: the space held back 1001 ms from there continues the
    // answer screen 1 ms after it is drawn.
    const std::string hold = " +1001 Space ";
    std::string keys = "Space Space";
    const char* answers = "232312312";
    for (int i = 0; i < 9; ++i) {
        if (i >= 6) keys += " Space";   // the "Listen" page
        keys += std::string(" \"") + answers[i] + "\"" + hold;
    }
    keys += " Space Space";   // the score and the grade
    tutor::SectionMark mark = tutor::SectionMark::NotVisited;
    const double test = virtual_seconds([&] { tutor::run_section6(mark, "Bob"); }, keys);
    std::printf("virtual time: Correct screen %.3f s, Wrong screen %.3f s\n", correct, wrong);
    std::printf("virtual time of Section 6, all nine right, no time to think: %.3f s"
                " (9 ms of it the script's own)\n", test);
}

// ---- the real terminal -------------------------------------------------------

void question_main() {
    tutor::ScoreTally tally;
    tutor::ask_tuning_questions("Bob", tally);   // waits at the first question
}

void poll_main() {
    for (;;) con::poll_key();
}

enum class Subject { Question, PollLoop, BlockedRead };

// CPU seconds of all the process's threads so far (schedstat: nanoseconds
// on a core, first field).
double process_cpu_s(pid_t pid) {
    const std::string dir = "/proc/" + std::to_string(pid) + "/task";
    DIR* d = opendir(dir.c_str());
    if (!d) return 0;
    double total = 0;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.') continue;
        FILE* f = std::fopen((dir + "/" + e->d_name + "/schedstat").c_str(), "r");
        if (!f) continue;
        unsigned long long ns = 0;
        if (std::fscanf(f, "%llu", &ns) == 1) total += static_cast<double>(ns) / 1e9;
        std::fclose(f);
    }
    closedir(d);
    return total;
}

// Reads and drops the terminal's output for the given time.
void drain(int master, double seconds) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    char buf[65536];
    while (Clock::now() < end) {
        pollfd pfd{master, POLLIN, 0};
        if (poll(&pfd, 1, 50) > 0 && read(master, buf, sizeof buf) <= 0) return;
    }
}

// Percent of one core used by the subject over `seconds`, after a second
// for it to start and draw its screen.
double idle_percent(Subject subject, double seconds) {
    int master = -1;
    pid_t pid = bench::fork_on_pty(master);
    if (pid == 0) {
        if (subject == Subject::BlockedRead) {
            execlp("cat", "cat", static_cast<char*>(nullptr));
            _exit(127);
        }
        _exit(con::run_real(subject == Subject::Question ? question_main : poll_main));
    }
    drain(master, 1.0);
    const double before = process_cpu_s(pid);
    drain(master, seconds);
    const double used = process_cpu_s(pid) - before;
    kill(pid, SIGTERM);
    drain(master, 0.3);
    int status = 0;
    waitpid(pid, &status, 0);
    close(master);
    return 100.0 * used / seconds;
}

void report(const char* name, std::vector<double> v) {
    std::sort(v.begin(), v.end());
    std::printf("  %-36s min %.2f %%  median %.2f %%  max %.2f %%\n", name, v.front(), v[v.size() / 2],
                v.back());
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    report_virtual();

    std::vector<double> question, loop, cat;
    for (int i = 0; i < runs; ++i) {
        question.push_back(idle_percent(Subject::Question, seconds));
        loop.push_back(idle_percent(Subject::PollLoop, seconds));
        cat.push_back(idle_percent(Subject::BlockedRead, seconds));
    }
    std::printf("CPU of one core while waiting, %d runs of %.1f s each:\n", runs, seconds);
    report("at the first tuning question", question);
    report("bare poll_key loop (peer)", loop);
    report("blocked read(), cat (peer)", cat);
    return 0;
}
