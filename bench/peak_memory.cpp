// Peak memory of vermo beside less, in the same run, on one pseudo-terminal
// size: each opens the sample book's guide to the keys and pages down it;
// then the peak resident size (VmHWM) of each.  For vermo, what its
// resident pages are at that point, by mapping (the libraries, the heap,
// the audio thread's stack and arena among the anonymous ones).
// Usage: bench_peak_memory [-n RUNS]   (default 5)
// vermo is looked for next to this benchmark, less on the PATH; the sample
// book in examples/book of the source tree.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "figures.h"
#include "pty_child.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Child {
    pid_t pid = -1;
    int master = -1;
};

// Reads what the program sends until it shows `text` (or `ms` pass).
bool pump(const Child& c, double ms, const std::string& text = "") {
    std::string seen;
    const auto end = Clock::now() + std::chrono::duration<double, std::milli>(ms);
    char buf[65536];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0) return text.empty();
        pollfd p {c.master, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
        const ssize_t n = read(c.master, buf, sizeof buf);
        if (n <= 0) return false;
        if (text.empty()) continue;
        seen.append(buf, static_cast<std::size_t>(n));
        if (seen.find(text) != std::string::npos) return true;
        if (seen.size() > 1 << 20) seen.erase(0, seen.size() - text.size());
    }
}

void send(const Child& c, const std::string& bytes) {
    if (write(c.master, bytes.data(), bytes.size()) < 0) std::perror("write");
}

Child start(const std::string& dir, const std::vector<std::string>& argv) {
    Child c;
    c.pid = bench::fork_on_pty(c.master);
    if (c.pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(126);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    return c;
}

// A field of /proc/PID/status in KiB.
double status_kib(pid_t pid, const char* field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0) return std::atof(line.c_str() + std::strlen(field));
    return 0;
}

// Resident KiB by mapping: a file by its name, anonymous ones as [anon]
// (thread stacks and arenas among them), [heap], [stack].
std::map<std::string, double> resident_by_mapping(pid_t pid) {
    std::map<std::string, double> by;
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps");
    std::string line, name;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        if (std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') < 17) {
            std::istringstream f(line);
            std::string range, perms, offset, dev, inode;
            f >> range >> perms >> offset >> dev >> inode;
            name.clear();
            std::getline(f >> std::ws, name);
            if (name.empty()) name = "[anon]";
            name = name.substr(name.rfind('/') + 1);
        } else if (line.rfind("Rss:", 0) == 0) {
            by[name] += std::atof(line.c_str() + 4);
        }
    }
    return by;
}

void stop(Child& c, const std::string& quit) {
    send(c, quit);
    pump(c, 300);
    kill(c.pid, SIGTERM);
    pump(c, 100);
    int status = 0;
    waitpid(c.pid, &status, 0);
    close(c.master);
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 5;
    for (int i = 1; i + 1 < argc; i += 2)
        if (std::strcmp(argv[i], "-n") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    self[n > 0 ? n : 0] = 0;
    const std::string bin_dir = std::string(self).substr(0, std::string(self).rfind('/'));
    const std::string book = BOOK_DIR;

    Figures vermo, less;
    std::map<std::string, double> pages;
    for (int r = 0; r < runs; ++r) {
        // vermo: the menu, the guide (the second chapter), three pages down.
        Child v = start(book, {bin_dir + "/vermo"});
        bool ok = pump(v, 15000, "select chapter");
        send(v, "\x1b[B");
        pump(v, 300);
        send(v, "\r");
        ok = ok && pump(v, 15000, "GUIDE");
        for (int i = 0; i < 3; ++i) {
            send(v, "\x1b[6~");
            pump(v, 200);
        }
        pump(v, 500);
        if (!ok) std::printf("(vermo: the guide did not open)\n");
        vermo.runs.push_back(status_kib(v.pid, "VmHWM:"));
        if (r == runs - 1) pages = resident_by_mapping(v.pid);
        stop(v, "\x1b\x1b");

        // less: the same file, three pages down.
        Child l = start(book, {"less", "keys.txt"});
        pump(l, 1000);
        for (int i = 0; i < 3; ++i) {
            send(l, " ");
            pump(l, 200);
        }
        pump(l, 500);
        less.runs.push_back(status_kib(l.pid, "VmHWM:"));
        stop(l, "q");
    }
    std::printf("peak resident size on a 100x30 pseudo-terminal, %d runs (KiB, min / median)\n", runs);
    std::printf("  vermo  %7.0f %7.0f\n", vermo.min(), vermo.median());
    std::printf("  less   %7.0f %7.0f\n", less.min(), less.median());
    if (less.min() > 0)
        std::printf("  vermo / less  %.2f (min)  %.2f (median)\n", vermo.min() / less.min(),
                    vermo.median() / less.median());
    std::vector<std::pair<double, std::string>> order;
    for (const auto& [name, kib] : pages) order.push_back({kib, name});
    std::sort(order.rbegin(), order.rend());
    std::printf("vermo's resident pages by mapping, last run (KiB):\n");
    for (const auto& [kib, name] : order)
        if (kib >= 16) std::printf("  %7.0f  %s\n", kib, name.c_str());
    return 0;
}
