// play_music, play_tone and the tone generator, over the one queue and player
// that the program and the player's owner (the virtual clock, the audio
// thread or the timer thread) share under one mutex.
#include "console/sound.h"

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>

#include "console/console.h"
#include "console/platform/platform.h"
#include "console/sound/audio.h"
#include "console/sound/host.h"
#include "console/sound/music.h"

namespace con {
namespace {

using sound::SoundEntry;
using sound::SoundPlayer;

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

// With the mutex held: the player runs while entries wait, and an owner
// that sleeps while it is idle wakes.
void start(Engine& e) {
    e.player.start();
    if (e.player.running()) e.work.notify_all();
}

// With the mutex held: generator silent, queue gone.
void cut(Engine& e) {
    bool was_playing = e.sounding || e.player.running();
    e.player.clear();
    if (was_playing) set_generator(e, 0, 0);
}

[[noreturn]] void fail() {
    sound_host::silence();
    illegal_function_call();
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
            std::lock_guard lock(e.mutex);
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
    std::lock_guard lock(e.mutex);
    start(e);
}

void foreground_wait() {
    Engine& e = engine();
    for (;;) {
        unsigned wait = 1;
        {
            std::lock_guard lock(e.mutex);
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

void play_music(std::string_view text) {
    Engine& e = engine();
    sound::MusicReader reader(text, e.music);
    bool queued = false;
    for (;;) {
        sound::MusicCommand cmd = reader.next();
        if (cmd.kind == sound::MusicCommand::Kind::End) break;
        if (cmd.kind == sound::MusicCommand::Kind::Error) fail();
        for (int i = 0; i < cmd.count; ++i) queue_entry(cmd.entries[static_cast<std::size_t>(i)]);
        queued = queued || cmd.count > 0;
    }
    if (queued) start_player();
    if (e.music.mode == sound::PlayMode::Foreground) foreground_wait();
}

void play_tone(int frequency_hz, float duration_ticks) {
    Engine& e = engine();
    if (!(duration_ticks >= 0.0f)) fail();   // negative, or not a number
    if (duration_ticks == 0.0f) {
        std::lock_guard lock(e.mutex);
        cut(e);
        return;
    }
    if (!(round_half_even(duration_ticks) < 65536.0f)) fail();
    float units = round_half_even(duration_ticks * 22.0f);
    if (units == 0.0f) return;
    if (e.music.mode == sound::PlayMode::Foreground) foreground_wait();
    if (frequency_hz != 0 && (frequency_hz < 37 || frequency_hz > 32767)) fail();
    auto u = static_cast<std::uint32_t>(units > 65535.0f ? 65535.0f : units);
    queue_entry({true, static_cast<unsigned>(frequency_hz), sound::units_to_ticks(u)});
    start_player();
}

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

bool wait_for_work() {
    Engine& e = engine();
    std::unique_lock lock(e.mutex);
    e.work.wait(lock, [&] { return e.player.busy() || e.wake; });
    e.wake = false;
    return e.player.busy();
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
    std::lock_guard lock(e.mutex);
    e.player.clear();
    e.sounding = false;
    g_divisor.store(0, std::memory_order_relaxed);
    e.music = sound::MusicState{};
}

void silence() {
    Engine& e = engine();
    std::lock_guard lock(e.mutex);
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
    std::lock_guard lock(e.mutex);
    return e.player.busy();
}

void set_tone_listener(std::function<void(unsigned hz, unsigned divisor)> listener) {
    Engine& e = engine();
    std::lock_guard lock(e.mutex);
    e.listener = std::move(listener);
}

}  // namespace sound_host
}  // namespace con
