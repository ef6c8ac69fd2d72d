// The owner that drives the player on the monotonic clock when no sound
// device opens: it sleeps from one change to the next, and the program's
// own looks at the player bring its counts up to date.  Real time, so the
// checks are on what is played, never on how late.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "console/console.h"
#include "console/platform/platform.h"
#include "console/virtual/virtual_platform.h"
#include "console/sound.h"
#include "console/sound/audio.h"
#include "console/sound/host.h"

namespace {

using Clock = std::chrono::steady_clock;

TEST(TickClock, TicksByIsTheInverseOfTickTime) {
    for (std::uint64_t k : {1ull, 2ull, 582ull, 583ull, 1'000'000ull, 123'456'789ull, 10'000'000'000ull}) {
        const auto at = con::sound::tick_time(k);
        EXPECT_EQ(con::sound::ticks_by(at), k);
        EXPECT_EQ(con::sound::ticks_by(at - std::chrono::nanoseconds(1)), k - 1);
    }
    EXPECT_EQ(con::sound::ticks_by(Clock::duration::zero()), 0u);
    EXPECT_EQ(con::sound::ticks_by(-std::chrono::seconds(1)), 0u);
    // 2048 cycles of 1193180 a second.
    EXPECT_EQ(con::sound::tick_time(1193180).count(), std::chrono::nanoseconds(2048'000'000'000).count());
}

// The program's side on the real clock: waits sleep.
class RealTimePlatform final : public con::Platform {
public:
    con::Time now() override {
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start_).count();
        return static_cast<con::Time>(ns) * 119318 / 100000;
    }
    bool user_turn() override { return false; }
    void pass_time(con::Time until, bool) override {
        const con::Time t = now();
        if (until > t) std::this_thread::sleep_for(std::chrono::nanoseconds((until - t) * 100000 / 119318));
    }
    std::string directory() override { return "."; }
    bool printer_open() override { return false; }
    bool printer_write(std::string_view) override { return false; }
    [[noreturn]] void finish(int) override { std::abort(); }

private:
    Clock::time_point start_ = Clock::now();
};

// More entries than the queue holds, in both modes, so that the program
// waits for room and for the foreground, reading the counts while the
// owner sleeps.
void tune() {
    con::play_music("t255 l64 mb cdefgab>cdefgab>cdefgab>cdefgab>cdefgab<<<<");
    con::play_music("mf l32 gfedc");
    con::play_tone(523, 1);
    con::play_music("mb l64 o2 c p64 e");
}

TEST(TimerOwner, PlaysEveryToneOfTheVirtualClockInOrder) {
    con::VirtualOptions o;
    o.settle = con::ms_to_units(60'000);
    std::vector<unsigned> want;
    for (const auto& t : con::run_virtual([] {
                             tune();
                             while (con::sound_host::busy()) con::delay_ms(1);
                         }, o)
                             .tones)
        want.push_back(t.hz);

    RealTimePlatform platform;
    con::install_platform(&platform);
    con::sound_host::reset();
    std::mutex mutex;
    std::vector<unsigned> got;
    con::sound_host::set_tone_listener([&](unsigned hz, unsigned) {
        std::lock_guard lock(mutex);
        got.push_back(hz);
    });
    std::atomic<bool> stop{false};
    con::sound::follow_clock(true);
    std::thread owner([&] {
        while (!stop) con::sound::sleep_to_change();
    });
    tune();
    while (con::sound_host::busy()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    stop = true;
    con::sound::wake_owner();
    owner.join();
    con::sound::follow_clock(false);
    con::sound_host::set_tone_listener(nullptr);
    con::install_platform(nullptr);
    EXPECT_GT(want.size(), 40u);
    EXPECT_EQ(got, want);
}

}  // namespace
