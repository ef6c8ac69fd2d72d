#pragma once
// The sound module's side towards the host's audio: the generator's state
// for the audio thread, and what the real owner of the player reports.
#include <chrono>
#include <cstdint>

namespace con::sound {

// The generator now: the timer divisor it makes its square wave with
// (1193180 / divisor Hz), 0 when silent.  Read by the audio thread.
unsigned generator_divisor();

// The time of the player's tick k after its tick 0 (k * 2048 / 1193180 s,
// exact to the nanosecond however long the run), and the ticks whole by
// `elapsed`: the largest k with tick_time(k) <= elapsed.
std::chrono::steady_clock::duration tick_time(std::uint64_t k);
std::uint64_t ticks_by(std::chrono::steady_clock::duration elapsed);

// The owner with nothing to render, on the monotonic clock.  With the clock
// followed, the player's ticks fall due from the moment it starts and are
// applied whenever it is looked at (by the program too), so that its
// counts are always up to date; the owner need only wake for a change.
void follow_clock(bool on);
// Sleeps until the player's next change is due, or until it starts when
// idle, and applies the ticks due; false when wake_owner() ended the sleep
// (a stop).
bool sleep_to_change();

// The device owner, which renders every tick: sleeps while the player is
// idle and tone_on is silent, with no wakeup meanwhile; true when there is
// sound to make, false when wake_owner() ended the sleep.
bool wait_for_sound();
void wake_owner();

enum class HostAudioMode { Stopped, Opening, Device, Timer };
HostAudioMode host_audio_mode();

// The timer owner alone, never the device (benchmarks compare the two).
void start_host_timer();

// How far behind the rendering the device plays: for the entries that
// started since the device opened, the time from the tick that started one to
// its first sample leaving the device's buffer.
struct DeviceLatency {
    unsigned sample_rate = 0;
    unsigned buffer_frames = 0;
    unsigned period_frames = 0;
    std::uint64_t entries = 0;     // entry starts measured
    double mean_ms = 0;
    double max_ms = 0;
};
DeviceLatency device_latency();

}  // namespace con::sound
