// The viewer on a generated chapter of 1,000,000 lines: the time from Enter
// to the first page, End, PgUp, an Up that moves the buffer back, Home, and a
// backward move near the start against one near the end; then the peak
// resident size.
//
// Run twice over: once on a platform whose waits return at once (the work
// itself), once on one whose waits sleep as the terminal's do (an empty key
// check gives the host a moment), which is what a user meets.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "console/console.h"
#include "console/console_state.h"
#include "console/platform.h"
#include "reader/config.h"
#include "reader/menumake.h"
#include "reader/music.h"
#include "reader/viewer.h"

namespace {

using Clock = std::chrono::steady_clock;

class BenchPlatform final : public con::Platform {
public:
    BenchPlatform(std::string dir, bool sleeps) : dir_(std::move(dir)), sleeps_(sleeps) {}
    con::Time now() override {
        auto us = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start_).count();
        return static_cast<con::Time>(us) * con::kUnitsPerMs / 1000;
    }
    bool user_turn() override { return false; }
    void pass_time(con::Time until, bool) override {
        if (!sleeps_) return;
        con::Time t = now();
        if (until > t) std::this_thread::sleep_for(std::chrono::microseconds(con::units_to_us(until - t)));
    }
    std::string directory() override { return dir_; }
    bool printer_open() override { return false; }
    bool printer_write(std::string_view) override { return false; }
    [[noreturn]] void finish(int) override { std::abort(); }

private:
    std::string dir_;
    bool sleeps_;
    Clock::time_point start_ = Clock::now();
};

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

void run(const std::string& dir, bool sleeps) {
    BenchPlatform platform(dir, sleeps);
    con::install_platform(&platform);
    con::reset_console_state();
    vermo::MUSICON = false;   // the effects' own delays are no part of the work
    vermo::U = vermo::kNoKey;

    std::printf("\n%s\n", sleeps ? "with the host's waits (an empty key check sleeps 1 ms):"
                                 : "the work alone (waits return at once):");
    auto t0 = Clock::now();
    if (!vermo::INFILE.open("chapter.txt")) {
        std::printf("cannot open the chapter\n");
        std::exit(1);
    }
    vermo::FIRSTTIME = true;
    vermo::GETFIRST();
    vermo::MENUBAR();
    vermo::DC = 24;
    vermo::DOSOMETHING();
    std::printf("  Enter to first page        %8.2f ms\n", ms_since(t0));

    double end = key(con::scan::End);
    std::printf("  End                        %8.2f ms   (bottom line %lld)\n", end,
                static_cast<long long>(bottom_line()));
    double pgup = key(con::scan::PgUp);
    std::printf("  PgUp                       %8.2f ms   (bottom line %lld)\n", pgup,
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
    std::printf("  Up moving the buffer back  %8.2f ms   (bottom line %lld)\n", up,
                static_cast<long long>(bottom_line()));
    double home = key(con::scan::Home);
    std::printf("  Home                       %8.2f ms   (bottom line %lld)\n", home,
                static_cast<long long>(bottom_line()));
    std::printf("  backward move at line 1,000    %8.3f ms\n", backward_move_at(1000));
    std::printf("  backward move at line 900,000  %8.3f ms\n", backward_move_at(900000));
    vermo::INFILE.close();
    con::install_platform(nullptr);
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
    run(dir, false);
    run(dir, true);
    rusage ru{};
    ::getrusage(RUSAGE_SELF, &ru);
    std::printf("\npeak resident size %.1f MB\n", static_cast<double>(ru.ru_maxrss) / 1024.0);
    std::filesystem::remove_all(dir);
    return 0;
}
