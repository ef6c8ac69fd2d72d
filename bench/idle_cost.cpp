// What waiting for a key costs on the terminal, side by side with a peer
// that blocks in read() on its own pseudo-terminal: CPU time and wakeups
// per second once the program has been left alone, and how long a key takes
// from the terminal to the program's answer on the screen.
//   - a program blocked in read_key, nothing blinking, no sound;
//   - loops of poll_key and of key_pressed;
//   - melodeck on its main screen (its play loop polls), fretlark at its
//     menu and at a question (both poll), vermo at a chapter (blocked in a
//     key read);
//   - fretlark playing Section 5's song (the sound owner with no device,
//     on a machine without one).
// CPU is the scheduler's own count (schedstat), exact to the nanosecond.
//   - vermo autoscrolling at the chapter's end, silent and clicking.
// Usage: bench_idle_cost [-n RUNS] [-w SECONDS] [-s TEXT]   (default 3 runs,
// 5 s each; -s: only the scenarios whose names hold TEXT)
// The programs are looked for next to this benchmark; the sample book in
// examples/book of the source tree.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/linux/run_real.h"
#include "pty_child.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string g_bin_dir;
std::string g_book_dir = BOOK_DIR;

// ---- the programs under test ------------------------------------------------

// Each answers a key by writing its code and a count, so that the time to
// the answer can be seen from the terminal's side.
void show_key(std::uint8_t b) {
    static int count = 0;
    con::move_cursor(1, 1);
    con::write_text("key " + std::to_string(b) + " #" + std::to_string(++count) + "   ", false);
}

void read_key_main() {
    con::write_text("waiting", false);
    for (;;) show_key(con::read_key());
}

void poll_key_main() {
    con::write_text("polling", false);
    for (;;) {
        con::KeyCode k = con::poll_key();
        if (!k.empty()) show_key(k.code);
    }
}

void key_pressed_main() {
    con::write_text("checking", false);
    for (;;)
        if (con::key_pressed()) show_key(con::read_key());
}

// The peer: a process blocked in read() on its terminal, in raw mode.
void blocked_read_main() {
    termios t {};
    tcgetattr(STDIN_FILENO, &t);
    cfmakeraw(&t);
    tcsetattr(STDIN_FILENO, TCSANOW, &t);
    char c;
    while (read(STDIN_FILENO, &c, 1) == 1) {
        if (write(STDOUT_FILENO, "k", 1) < 0) break;
    }
    _exit(0);
}

// ---- one run on a pseudo-terminal -------------------------------------------

struct Child {
    pid_t pid = -1;
    int master = -1;
};

// fn runs in the child (a console program or the peer); or, with `exec`
// set, that program of the build in `dir`.
Child start(const std::function<void()>& fn, const std::string& exec = "", const std::string& dir = ".") {
    Child c;
    c.pid = bench::fork_on_pty(c.master);
    if (c.pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(126);
        if (!exec.empty()) {
            std::string path = g_bin_dir + "/" + exec;
            execl(path.c_str(), exec.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        fn();
        _exit(0);
    }
    return c;
}

// Reads and drops what the program sends for `ms`, or until its output
// shows `text`; true when the text came (or, without one, anything).
bool pump(const Child& c, double ms, const std::string& text = "") {
    bool any = false;
    std::string seen;
    auto end = Clock::now() + std::chrono::duration<double, std::milli>(ms);
    char buf[65536];
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        pollfd p {c.master, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(std::max<long>(left, 0))) > 0) {
            ssize_t n = read(c.master, buf, sizeof buf);
            if (n <= 0) return any && text.empty();
            any = true;
            if (!text.empty()) {
                seen.append(buf, static_cast<std::size_t>(n));
                if (seen.find(text) != std::string::npos) return true;
                if (seen.size() > 4 * text.size() + 65536) seen.erase(0, seen.size() - text.size());
            }
        }
        if (left <= 0) return any && text.empty();
    }
}

void send(const Child& c, const std::string& bytes) {
    if (write(c.master, bytes.data(), bytes.size()) < 0) std::perror("write");
}

// Milliseconds from a key written to the first byte of the answer.
double key_latency(const Child& c, const std::string& key) {
    pump(c, 0);
    auto t0 = Clock::now();
    send(c, key);
    pollfd p {c.master, POLLIN, 0};
    if (poll(&p, 1, 2000) <= 0) return -1;
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    pump(c, 50);
    return ms;
}

struct Usage {
    double cpu_ns = 0;
    double wakeups = 0;   // context switches, voluntary and not
};

// Summed over all the process's threads.
Usage usage(pid_t pid) {
    Usage u;
    std::string dir = "/proc/" + std::to_string(pid) + "/task";
    DIR* d = opendir(dir.c_str());
    if (!d) return u;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.') continue;
        std::string task = dir + "/" + e->d_name;
        std::ifstream sched(task + "/schedstat");
        double ns = 0;
        if (sched >> ns) u.cpu_ns += ns;
        std::ifstream status(task + "/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                u.wakeups += std::atof(line.substr(line.find(':') + 1).c_str());
        }
    }
    closedir(d);
    return u;
}

void stop(Child& c) {
    kill(c.pid, SIGTERM);
    pump(c, 100);
    int status = 0;
    waitpid(c.pid, &status, 0);
    close(c.master);
}

struct Sample {
    double cpu_percent = 0;
    double wakeups_per_s = 0;
    std::vector<double> latency_ms;
};

// A step of the way to the state measured: text to wait for (at most
// 15 s), then keys to type.
struct Step {
    std::string wait_for;
    std::string keys;
};

struct Scenario {
    const char* name;
    std::function<void()> fn;
    const char* exec;              // or a program of the build
    bool in_book;                  // run in the sample book's folder
    std::vector<Step> setup;
    std::string reached;           // text showing the state is reached
    std::vector<std::string> probes;   // keys whose answers are timed
};

double g_window_s = 5;
constexpr double kSettleMs = 2500;   // past the terminal's one second of quiet

Sample measure(const Scenario& s) {
    Child c = start(s.fn, s.exec ? s.exec : "", s.in_book ? g_book_dir : ".");
    bool ok = true;
    for (const Step& step : s.setup) {
        if (step.wait_for.empty()) pump(c, 400);
        else ok = ok && pump(c, 15000, step.wait_for);
        pump(c, 200);
        send(c, step.keys);
    }
    if (!s.reached.empty()) ok = ok && pump(c, 15000, s.reached);
    if (!ok) std::printf("(%s: the state to measure was not reached)\n", s.name);
    pump(c, kSettleMs);
    Usage a = usage(c.pid);
    auto t0 = Clock::now();
    pump(c, g_window_s * 1000);
    Usage b = usage(c.pid);
    double span = std::chrono::duration<double>(Clock::now() - t0).count();
    Sample out;
    out.cpu_percent = 100.0 * (b.cpu_ns - a.cpu_ns) / 1e9 / span;
    // The pump's own reads of the program's output are not the program's
    // wakeups, but it sends nothing while idle: every switch is its own.
    out.wakeups_per_s = (b.wakeups - a.wakeups) / span;
    for (const std::string& key : s.probes) {
        out.latency_ms.push_back(key_latency(c, key));
        pump(c, kSettleMs);   // quiet again before the next key
    }
    stop(c);
    return out;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}
double least(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }
double most(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

}  // namespace

int main(int argc, char** argv) {
    int runs = 3;
    std::string only;   // -s TEXT: the scenarios whose names hold it
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "-n") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "-w") == 0) g_window_s = std::max(0.5, std::atof(argv[i + 1]));
        else if (std::strcmp(argv[i], "-s") == 0) only = argv[i + 1];
    }
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    self[n > 0 ? n : 0] = 0;
    g_bin_dir = std::string(self).substr(0, std::string(self).rfind('/'));

    auto real = [](void (*m)()) { return [m] { _exit(con::run_real(m)); }; };
    const std::vector<std::string> abc = {"a", "b", "c"};
    const std::vector<Step> to_menu = {{"first name", "ada"}, {"", "\r"}, {"Ada", " "}, {"", " "}, {"", " "}, {"", " "}};
    auto then = [](std::vector<Step> steps, const std::vector<Step>& more) {
        steps.insert(steps.end(), more.begin(), more.end());
        return steps;
    };
    const std::vector<Scenario> scenarios = {
        {"peer: blocked in read()", blocked_read_main, nullptr, false, {}, "", abc},
        {"read_key, nothing blinking", real(read_key_main), nullptr, false, {}, "waiting", abc},
        {"poll_key loop", real(poll_key_main), nullptr, false, {}, "polling", abc},
        {"key_pressed loop", real(key_pressed_main), nullptr, false, {}, "checking", abc},
        {"melodeck, main screen", {}, "melodeck", false, {{"Instructions", "n"}}, "Quit", {"1", "3", "5"}},
        {"fretlark, menu", {}, "fretlark", false, to_menu, "CHOOSE A NUMBER", {}},
        {"fretlark, a question", {}, "fretlark", false,
         then(to_menu, {{"CHOOSE A NUMBER", "6"}, {"SECTION 6", " "}, {"", " "}}), "How many octaves seperate", {}},
        {"fretlark, Section 5's song", {}, "fretlark", false,
         then(to_menu, {{"CHOOSE A NUMBER", "5"}, {"SECTION 5", " "}, {"", " "}, {"", " "}, {"", " "}, {"", " "}}),
         "PRESS B AT ANY TIME", {}},
        {"vermo, at a chapter", {}, "vermo", true, {{"select chapter", "\x1b[B"}, {"", "\r"}}, "GUIDE", {}},
        // Autoscroll at the chapter's end, where nothing can move: silent
        // (T), and with its click at every step.
        {"vermo, autoscroll at the end", {}, "vermo", true,
         {{"select chapter", "\x1b[B"}, {"", "\r"}, {"GUIDE", "T"}, {"", "\x1b[F"}, {"", "9"}}, "", {}},
        {"vermo, the same, clicking", {}, "vermo", true,
         {{"select chapter", "\x1b[B"}, {"", "\r"}, {"GUIDE", "\x1b[F"}, {"", "9"}}, "", {}},
    };
    std::printf("idle cost on a 100x30 pseudo-terminal, %d runs of %.1f s each (min / median / max)\n", runs,
                g_window_s);
    std::printf("%-30s %22s %24s %22s\n", "", "CPU % of a core", "wakeups per second", "key to answer, ms");
    for (const Scenario& s : scenarios) {
        if (!only.empty() && std::string(s.name).find(only) == std::string::npos) continue;
        if (s.exec && access((g_bin_dir + "/" + s.exec).c_str(), X_OK) != 0) {
            std::printf("%-30s (no %s in %s)\n", s.name, s.exec, g_bin_dir.c_str());
            continue;
        }
        std::vector<double> cpu, wake, lat;
        for (int r = 0; r < runs; ++r) {
            Sample x = measure(s);
            cpu.push_back(x.cpu_percent);
            wake.push_back(x.wakeups_per_s);
            lat.insert(lat.end(), x.latency_ms.begin(), x.latency_ms.end());
        }
        std::printf("%-30s %6.3f %6.3f %6.3f   %6.1f %6.1f %6.1f", s.name, least(cpu), median(cpu), most(cpu),
                    least(wake), median(wake), most(wake));
        if (!lat.empty()) std::printf("   %6.2f %6.2f %6.2f", least(lat), median(lat), most(lat));
        std::printf("\n");
    }
    return 0;
}
