// What the real owner of the sound player achieves:
//   - timer-driven: every entry's start against the monotonic clock over a
//     run of notes (drift over the run, per minute; jitter of note starts);
//   - the CPU of the process while it plays, and the cost of the player's
//     tick and of synthesising a second of sound;
//   - device-driven: the time from an entry starting to its first sample
//     leaving the device's buffer, when a device opens.
// Usage: bench_sound_timing [SECONDS]   (default 60; the timer run's length)
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "console/platform/platform.h"
#include "console/sound.h"
#include "console/sound/audio.h"
#include "console/sound/host.h"
#include "console/sound/synth.h"

namespace {

using Clock = std::chrono::steady_clock;

// The program's side on the real clock: waits sleep.
class BenchPlatform final : public con::Platform {
public:
    con::Time now() override {
        auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start_).count();
        return static_cast<con::Time>(ns) * 119318 / 100000;
    }
    bool user_turn() override { return false; }
    void pass_time(con::Time until, bool) override {
        con::Time t = now();
        if (until > t) std::this_thread::sleep_for(std::chrono::nanoseconds((until - t) * 100000 / 119318));
    }
    std::string directory() override { return "."; }
    bool printer_open() override { return false; }
    bool printer_write(std::string_view) override { return false; }
    [[noreturn]] void finish(int code) override { std::exit(code); }

private:
    Clock::time_point start_ = Clock::now();
};

struct Start {
    Clock::time_point at;
    unsigned hz;
};

std::mutex g_mutex;
std::vector<Start> g_starts;

double cpu_seconds() {
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// A phrase of legato sixteenths and a rest, so the queue never runs dry and
// every entry's length is known: 75 ticks each at tempo 120.
constexpr const char* kPhrase = "t120 l16 ml cdefgab>c< p16";
constexpr int kPhraseEntries = 9;
constexpr int kEntryTicks = 75;

// The host's own scheduling, for reading the figures: how late a thread that
// sleeps a millisecond at a time wakes, at worst.
struct Probe {
    std::atomic<bool> stop{false};
    double worst_ms = 0;
    long late = 0;   // wakes more than 1 ms late
    double cpu = 0;  // its own, left out of the player's figure
    std::thread thread{[this] {
        while (!stop) {
            auto due = Clock::now() + std::chrono::milliseconds(1);
            std::this_thread::sleep_until(due);
            double l = std::chrono::duration<double, std::milli>(Clock::now() - due).count();
            worst_ms = std::max(worst_ms, l);
            if (l > 1) ++late;
        }
        timespec ts {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        cpu = static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
    }};
    void end() {
        stop = true;
        thread.join();
    }
};

void timer_run(double seconds) {
    auto probe = std::make_unique<Probe>();
    std::printf("timer-driven player, %.0f s of notes\n", seconds);
    con::sound_host::set_tone_listener([](unsigned hz, unsigned) {
        std::lock_guard lock(g_mutex);
        g_starts.push_back({Clock::now(), hz});
    });
    con::sound::start_host_timer();
    double cpu0 = cpu_seconds();
    Clock::time_point t0 = Clock::now();
    while (Clock::now() - t0 < std::chrono::duration<double>(seconds)) con::play_music(kPhrase);
    while (con::sound_host::busy()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    probe->end();
    double cpu = cpu_seconds() - cpu0 - probe->cpu;
    double idle0 = cpu_seconds();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    double idle = (cpu_seconds() - idle0) / 2;
    con::sound_host::stop_host_audio();
    con::sound_host::set_tone_listener(nullptr);
    double probe_worst = probe->worst_ms;
    long probe_late = probe->late;

    // Entry k starts k * 75 ticks after the first; the last change is the
    // player stopping.
    std::vector<double> off;   // ms late against the ideal, first start = 0
    const double tick_ms = 2048.0 / 1193.180;
    for (std::size_t k = 0; k + 1 < g_starts.size(); ++k) {
        double actual = std::chrono::duration<double, std::milli>(g_starts[k].at - g_starts[0].at).count();
        off.push_back(actual - static_cast<double>(k) * kEntryTicks * tick_ms);
    }
    if (off.size() < 2) {
        std::printf("  too few entries\n");
        return;
    }
    // Drift: the slope of a least-squares line through the offsets.
    double n = static_cast<double>(off.size()), sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (std::size_t k = 0; k < off.size(); ++k) {
        double x = static_cast<double>(k) * kEntryTicks * tick_ms / 60000.0;   // minutes
        sx += x;
        sy += off[k];
        sxx += x * x;
        sxy += x * off[k];
    }
    double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);   // ms per minute
    double mean = sy / n;
    double worst = 0, sq = 0;
    std::vector<double> dev;
    for (std::size_t k = 0; k < off.size(); ++k) {
        double x = static_cast<double>(k) * kEntryTicks * tick_ms / 60000.0;
        double d = off[k] - (mean + slope * (x - sx / n));
        dev.push_back(std::abs(d));
        worst = std::max(worst, std::abs(d));
        sq += d * d;
    }
    std::sort(dev.begin(), dev.end());
    std::printf("  entries %zu (%d a phrase), last start %+.3f ms from ideal\n", off.size(), kPhraseEntries,
                off.back());
    std::printf("  drift %+.4f ms per minute (goal under 1)\n", slope);
    std::printf("  note-start jitter: rms %.3f ms, p99 %.3f ms, max %.3f ms (goal under 2)\n", std::sqrt(sq / n),
                dev[dev.size() * 99 / 100], worst);
    std::printf("  CPU of the process while playing: %.3f %% of one core (goal under 2)\n", 100 * cpu / wall);
    std::printf("  CPU with the player idle: %.3f %% of one core\n", 100 * idle);
    std::printf("  host scheduling meanwhile: a 1 ms sleeper woke at worst %.3f ms late, %ld times over 1 ms late\n",
                probe_worst, probe_late);
}

void tick_cost() {
    // The player's own work.
    con::sound_host::set_tone_listener(nullptr);
    constexpr int kTicks = 2'000'000;
    auto t0 = Clock::now();
    for (int i = 0; i < kTicks; ++i) con::sound_host::tick();
    double ns = std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / kTicks;
    std::printf("player tick: %.1f ns, %.4f %% of one core at 582.6 ticks a second\n", ns, ns * 582.6 / 1e7);

    con::sound::SquareSynth synth;
    std::vector<std::int16_t> buf(con::sound::SquareSynth::kDefaultRate);
    const unsigned divisors[] = {18242, 4559, 1139, 285, 151};   // 65 Hz .. 7902 Hz
    t0 = Clock::now();
    for (int s = 0; s < 20; ++s) {
        synth.set_divisor(divisors[s % 5]);
        synth.render(buf.data(), buf.size());
    }
    double per_second = std::chrono::duration<double>(Clock::now() - t0).count() / 20;
    std::printf("synthesis: %.3f ms a second of sound, %.3f %% of one core\n", per_second * 1e3, per_second * 100);
}

void device_run() {
    std::printf("device-driven player\n");
    con::sound_host::start_host_audio();
    auto t0 = Clock::now();
    while (con::sound::host_audio_mode() == con::sound::HostAudioMode::Opening &&
           Clock::now() - t0 < std::chrono::seconds(2))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    auto opened = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    if (con::sound::host_audio_mode() != con::sound::HostAudioMode::Device) {
        std::printf("  no sound device opens here (timer owner after %.1f ms); no latency to measure\n", opened);
        con::sound_host::stop_host_audio();
        return;
    }
    double cpu0 = cpu_seconds();
    auto p0 = Clock::now();
    for (int i = 0; i < 10; ++i) con::play_music("t120 l8 mn cdefgab>c<");
    while (con::sound_host::busy()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    double wall = std::chrono::duration<double>(Clock::now() - p0).count();
    double cpu = cpu_seconds() - cpu0;
    double idle0 = cpu_seconds();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    double idle = (cpu_seconds() - idle0) / 2;
    con::sound_host::stop_host_audio();
    auto l = con::sound::device_latency();
    std::printf("  opened in %.1f ms; %u Hz, buffer %u frames (%.1f ms), period %u frames\n", opened, l.sample_rate,
                l.buffer_frames, 1000.0 * l.buffer_frames / l.sample_rate, l.period_frames);
    std::printf("  entry start to its samples leaving the buffer: mean %.2f ms, max %.2f ms over %llu entries "
                "(goal under 30)\n",
                l.mean_ms, l.max_ms, static_cast<unsigned long long>(l.entries));
    std::printf("  CPU of the process while playing: %.3f %% of one core\n", 100 * cpu / wall);
    std::printf("  CPU with the player idle: %.3f %% of one core\n", 100 * idle);
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = argc > 1 ? std::atof(argv[1]) : 60;
    if (!(seconds > 0)) seconds = 60;
    static BenchPlatform platform;
    con::install_platform(&platform);
    con::sound_host::reset();
    timer_run(seconds);
    con::sound_host::reset();
    device_run();
    con::sound_host::reset();
    // A queue of the longest tones, so every tick counts down a busy player.
    con::play_music("mb");
    for (int i = 0; i < 36; ++i) con::play_tone(440, 3000);
    tick_cost();
    return 0;
}
