// play_music, play_tone and the tone generator, over the one queue and player
// that the program and the player's owner (the virtual clock, the audio
// thread or the timer thread) share under one mutex.
#include "console/sound.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>

#include "console/platform/platform.h"
#include "console/sound/audio.h"
#include "console/sound/engine.h"
#include "console/sound/host.h"
#include "console/sound/music.h"

namespace con {
namespace {

using sound::SoundEntry;
using sound::SoundPlayer;
using Clock = std::chrono::steady_clock;

// The clock tone_on divides: one more than the queue's, as the PC's own
// speaker routine had it.
constexpr unsigned kToneOnClock = 1'193'181;

struct Engine {
    std::mutex mutex;                    // the "tick held off"
    SoundPlayer player;
    bool sounding = false;               // the generator makes a tone
    std::function<void(unsigned, unsigned)> listener;
    std::condition_variable work;        // the player started, tone_on, or wake_owner()
    bool wake = false;
    std::uint64_t starts = 0;            // times the player has started
    // The timer owner's clock (follow_clock): tick k of the player falls due
    // k ticks after tick_zero, the moment it started, and is applied whenever
    // the player is looked at, by the program or by the owner.
    bool timed = false;
    Clock::time_point tick_zero;
    std::uint64_t ticks_done = 0;        // ticks applied since tick_zero
    sound::MusicState music;             // the program's own; no lock needed
};

// Never destroyed: the audio thread may still tick while exit() runs the
// destructors of statics made after its handlers were registered.
Engine& engine() {
    static Engine& e = *new Engine;
    return e;
}

std::atomic<unsigned> g_divisor{0};

// With the mutex held.
void set_generator(Engine& e, unsigned hz, unsigned divisor) {
    e.sounding = divisor != 0;
    g_divisor.store(divisor, std::memory_order_relaxed);
    if (e.listener) e.listener(hz, divisor);
}

// A machine that was suspended leaves the clock far behind: the player
// then goes on from the present rather than racing through the backlog.
constexpr auto kFarBehind = std::chrono::milliseconds(200);

// With the mutex held: the timer owner's ticks that are due by now, each
// change in its own tick, the ticks between changes passed at once.
void catch_up(Engine& e) {
    if (!e.timed) return;
    const Clock::time_point now = Clock::now();
    const std::uint64_t due = sound::ticks_by(now - e.tick_zero);
    while (e.player.running() && e.ticks_done < due) {
        const auto n = static_cast<unsigned>(std::min<std::uint64_t>(due - e.ticks_done, e.player.ticks_to_change()));
        const sound::GeneratorChange c = e.player.advance(n);
        e.ticks_done += n;
        if (!c.changed) continue;
        set_generator(e, c.hz, sound::divisor_for(c.hz));
        if (now - (e.tick_zero + sound::tick_time(e.ticks_done)) > kFarBehind) {
            e.tick_zero = now;
            e.ticks_done = 0;
            return;
        }
    }
}

// The player's lock, with the player brought up to the present.
std::unique_lock<std::mutex> hold(Engine& e) {
    std::unique_lock lock(e.mutex);
    catch_up(e);
    return lock;
}

// With the mutex held: the player runs while entries wait; when it starts,
// its ticks count from now and an owner that sleeps while it is idle wakes.
void start(Engine& e) {
    if (e.player.running()) return;
    e.player.start();
    if (!e.player.running()) return;
    e.tick_zero = Clock::now();
    e.ticks_done = 0;
    ++e.starts;
    e.work.notify_all();
}

// With the mutex held: generator silent, queue gone.
void cut(Engine& e) {
    bool was_playing = e.sounding || e.player.running();
    e.player.clear();
    if (was_playing) set_generator(e, 0, 0);
}

// An illegal call: the generator silent and the queue gone before the
// console reports it.
bool fail() {
    sound_host::silence();
    return false;
}

// Lets sound ticks pass; the player's owner moves meanwhile.
void wait_ticks(unsigned n) {
    Platform& p = platform();
    p.pass_time(p.now() + n * kUnitsPerSoundTick, false);
}

// Adds an entry whole, waiting for room; the player starts when the queue
// fills (and, to be sure of progress, whenever it must be waited for).
void queue_entry(const SoundEntry& entry) {
    Engine& e = engine();
    for (;;) {
        unsigned wait = 1;
        {
            const auto lock = hold(e);
            if (e.player.push(entry)) {
                if (e.player.full()) start(e);
                return;
            }
            start(e);
            wait = e.player.ticks_until_room();
        }
        wait_ticks(wait);
    }
}

void start_player() {
    Engine& e = engine();
    const auto lock = hold(e);
    start(e);
}

void foreground_wait() {
    Engine& e = engine();
    for (;;) {
        unsigned wait = 1;
        {
            const auto lock = hold(e);
            if (e.player.foreground_done()) return;
            start(e);
            wait = e.player.ticks_until_foreground_done();
        }
        wait_ticks(wait);
    }
}

// Nearest whole number, a half to the even neighbour, in single precision
// as the duration is given.
float round_half_even(float x) {
    float whole = std::floor(x);
    float diff = x - whole;
    if (diff > 0.5f || (diff == 0.5f && std::fmod(whole, 2.0f) != 0.0f)) whole += 1.0f;
    return whole;
}

}  // namespace

namespace sound {

bool queue_music(std::string_view text) {
    Engine& e = engine();
    sound::MusicReader reader(text, e.music);
    bool queued = false;
    for (;;) {
        sound::MusicCommand cmd = reader.next();
        if (cmd.kind == sound::MusicCommand::Kind::End) break;
        if (cmd.kind == sound::MusicCommand::Kind::Error) return fail();
        for (int i = 0; i < cmd.count; ++i) queue_entry(cmd.entries[static_cast<std::size_t>(i)]);
        queued = queued || cmd.count > 0;
    }
    if (queued) start_player();
    if (e.music.mode == sound::PlayMode::Foreground) foreground_wait();
    return true;
}

bool queue_tone(int frequency_hz, float duration_ticks) {
    Engine& e = engine();
    if (!(duration_ticks >= 0.0f)) return fail();   // negative, or not a number
    if (duration_ticks == 0.0f) {
        const auto lock = hold(e);
        cut(e);
        return true;
    }
    if (!(round_half_even(duration_ticks) < 65536.0f)) return fail();
    float units = round_half_even(duration_ticks * 22.0f);
    if (units == 0.0f) return true;
    if (e.music.mode == sound::PlayMode::Foreground) foreground_wait();
    if (frequency_hz != 0 && (frequency_hz < 37 || frequency_hz > 32767)) return fail();
    auto u = static_cast<std::uint32_t>(units > 65535.0f ? 65535.0f : units);
    queue_entry({true, static_cast<unsigned>(frequency_hz), sound::units_to_ticks(u)});
    start_player();
    return true;
}

}  // namespace sound

void tone_on(unsigned frequency_hz) {
    if (frequency_hz <= 18) return;
    Engine& e = engine();
    std::lock_guard lock(e.mutex);
    set_generator(e, frequency_hz, sound::divisor_for(frequency_hz, kToneOnClock));
    e.work.notify_all();   // a device owner that sleeps while all is silent
}

void tone_off() {
    Engine& e = engine();
    std::lock_guard lock(e.mutex);
    set_generator(e, 0, 0);
}

namespace sound {

unsigned generator_divisor() { return g_divisor.load(std::memory_order_relaxed); }

Clock::duration tick_time(std::uint64_t k) {
    constexpr std::uint64_t kClock = kTimerClock;
    const std::uint64_t cycles = k * (kUnitsPerSoundTick / 1000);
    const std::uint64_t ns = cycles / kClock * 1'000'000'000 + cycles % kClock * 1'000'000'000 / kClock;
    return std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(ns));
}

std::uint64_t ticks_by(Clock::duration elapsed) {
    if (elapsed <= Clock::duration::zero()) return 0;
    const auto ns = static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count());
    constexpr std::uint64_t kClock = kTimerClock, kBillion = 1'000'000'000;
    // The timer cycles in `elapsed`, then whole ticks of them; the rounding
    // of both is settled against tick_time itself.
    const std::uint64_t cycles = ns / kBillion * kClock + ns % kBillion * kClock / kBillion;
    std::uint64_t k = cycles / (kUnitsPerSoundTick / 1000);
    while (tick_time(k + 1) <= elapsed) ++k;
    while (k > 0 && tick_time(k) > elapsed) --k;
    return k;
}

void follow_clock(bool on) {
    Engine& e = engine();
    std::lock_guard lock(e.mutex);
    e.timed = on;
    e.tick_zero = Clock::now();
    e.ticks_done = 0;
}

bool sleep_to_change() {
    Engine& e = engine();
    auto lock = hold(e);
    const std::uint64_t starts = e.starts;
    const auto woken = [&] { return e.wake || e.starts != starts; };
    if (e.player.running()) {
        e.work.wait_until(lock, e.tick_zero + tick_time(e.ticks_done + e.player.ticks_to_change()), woken);
    } else {
        e.work.wait(lock, woken);
    }
    const bool stopped = e.wake;
    e.wake = false;
    catch_up(e);
    return !stopped;
}

bool wait_for_sound() {
    Engine& e = engine();
    std::unique_lock lock(e.mutex);
    e.work.wait(lock, [&] { return e.player.busy() || e.sounding || e.wake; });
    e.wake = false;
    return e.player.busy() || e.sounding;
}

void wake_owner() {
    Engine& e = engine();
    std::lock_guard lock(e.mutex);
    e.wake = true;
    e.work.notify_all();
}

}  // namespace sound

namespace sound_host {

void reset() {
    Engine& e = engine();
    const auto lock = hold(e);
    e.player.clear();
    e.sounding = false;
    g_divisor.store(0, std::memory_order_relaxed);
    e.music = sound::MusicState{};
}

void silence() {
    Engine& e = engine();
    const auto lock = hold(e);
    cut(e);
}

void tick() {
    Engine& e = engine();
    std::lock_guard lock(e.mutex);
    sound::GeneratorChange c = e.player.tick();
    if (c.changed) set_generator(e, c.hz, sound::divisor_for(c.hz));
}

bool busy() {
    Engine& e = engine();
    const auto lock = hold(e);
    return e.player.busy();
}

bool sounding() { return busy() || g_divisor.load(std::memory_order_relaxed) != 0; }

void set_tone_listener(std::function<void(unsigned hz, unsigned divisor)> listener) {
    Engine& e = engine();
    std::lock_guard lock(e.mutex);
    e.listener = std::move(listener);
}

}  // namespace sound_host
}  // namespace con
