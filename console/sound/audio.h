#pragma once
// The sound module's side towards the host's audio: the generator's state
// for the audio thread, and what the real owner of the player reports.
#include <chrono>
#include <cstdint>

namespace con::sound {

// The generator now: the timer divisor it makes its square wave with
// (1193180 / divisor Hz), 0 when silent.  Read by the audio thread.
unsigned generator_divisor();

// For an owner with nothing to render: sleeps while the player is idle,
// with no wakeup meanwhile; true when the player has work, false when
// wake_owner() ended the sleep (a stop).
bool wait_for_work();
// The same for the device owner, which also has work while tone_on sounds.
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
