// The real owner of the sound player.  When a PCM device opens, the audio
// thread renders the generator's square wave and steps the player by the
// samples it has rendered, so the notes run on the device's own clock and
// never drift from what is heard.  When none opens (a headless machine), the
// same thread steps the player on the monotonic clock against absolute
// deadlines, silently.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "console/clock/time.h"
#include "console/sound/audio.h"
#include "console/sound/host.h"
#include "console/sound/synth.h"

#if HAVE_ALSA
#include <alsa/asoundlib.h>
#endif

namespace con {
namespace {

using Clock = std::chrono::steady_clock;
using sound::HostAudioMode;

std::mutex g_control;                  // start and stop
// Never destroyed: an exit() before stop_host_audio() must not end in
// std::terminate for a thread still joinable.
std::thread& g_thread = *new std::thread;
std::atomic<bool> g_stop{false};
std::atomic<HostAudioMode> g_mode{HostAudioMode::Stopped};

std::mutex g_stats_mutex;
sound::DeviceLatency g_stats;

// The player is a state machine whose next change is known: the thread
// sleeps from one change to the next (a tone's end, the next entry), and
// not at all while the player is idle.
void run_timer() {
    g_mode = HostAudioMode::Timer;
    sound::follow_clock(true);
    while (!g_stop.load(std::memory_order_relaxed)) sound::sleep_to_change();
    sound::follow_clock(false);
}

#if HAVE_ALSA

// ALSA reports probe failures on stderr unless told otherwise; that would
// tear the full-screen display.
void quiet_alsa(const char*, int, const char*, int, const char*, ...) {}

constexpr unsigned kRate = sound::SquareSynth::kDefaultRate;
constexpr unsigned kLatencyUs = 20'000;
double g_latency_sum_ms = 0;

void note_latency(double ms) {
    std::lock_guard lock(g_stats_mutex);
    ++g_stats.entries;
    g_latency_sum_ms += ms;
    g_stats.mean_ms = g_latency_sum_ms / static_cast<double>(g_stats.entries);
    if (ms > g_stats.max_ms) g_stats.max_ms = ms;
}

// An idle player and a silent generator need no stream: once the device's
// buffer holds nothing but silence, the stream is stopped and the thread
// sleeps until there is something to play, so a quiet program costs no
// wakeups.  The stream then starts again with the buffer as full of silence
// as it runs, so that sounds keep the latency they have when it never stops.
// False when the device fails or the owner is stopped meanwhile.
bool sleep_while_quiet(snd_pcm_t* pcm, snd_pcm_uframes_t buffer, snd_pcm_uframes_t period) {
    snd_pcm_drop(pcm);
    while (!sound::wait_for_sound())
        if (g_stop.load(std::memory_order_relaxed)) return false;
    if (g_stop.load(std::memory_order_relaxed) || snd_pcm_prepare(pcm) < 0) return false;
    std::vector<std::int16_t> silence(buffer - period, 0);
    return silence.empty() || snd_pcm_writei(pcm, silence.data(), silence.size()) >= 0;
}

// Plays until stopped (true) or until the device fails (false).
bool run_device() {
    snd_lib_error_set_handler(quiet_alsa);
    snd_pcm_t* pcm = nullptr;
    if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return false;
    if (snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1, kRate, 1, kLatencyUs) < 0) {
        snd_pcm_close(pcm);
        return false;
    }
    snd_pcm_uframes_t buffer = 0, period = 0;
    if (snd_pcm_get_params(pcm, &buffer, &period) < 0 || period == 0) {
        snd_pcm_close(pcm);
        return false;
    }
    {
        std::lock_guard lock(g_stats_mutex);
        g_stats = {};
        g_stats.sample_rate = kRate;
        g_stats.buffer_frames = static_cast<unsigned>(buffer);
        g_stats.period_frames = static_cast<unsigned>(period);
        g_latency_sum_ms = 0;
    }
    g_mode = HostAudioMode::Device;

    // Ticks against samples in exact integers: a sample is 1193180 steps, a
    // sound tick 2048 * kRate steps.
    constexpr std::int64_t kSampleSteps = 1'193'180;
    constexpr std::int64_t kTickSteps = 2048 * static_cast<std::int64_t>(kRate);
    std::int64_t phase = -kTickSteps;

    sound::SquareSynth synth(kRate);
    std::vector<std::int16_t> block(period);
    std::vector<std::size_t> changes;   // offsets in the block where the pitch changed
    bool ok = true;
    // A device that takes samples faster than it can play them (ALSA's null
    // device, a broken plugin) must not make the player race or the thread
    // spin: rendering is held to the monotonic clock plus the buffer.
    Clock::time_point opened = Clock::now();
    std::uint64_t rendered = 0;
    snd_pcm_uframes_t quiet = 0;   // silent frames written since the last sound
    while (ok && !g_stop.load(std::memory_order_relaxed)) {
        if (quiet >= buffer) {
            if (!sleep_while_quiet(pcm, buffer, period)) {
                ok = g_stop.load(std::memory_order_relaxed);   // stopped, or the device failed
                break;
            }
            opened = Clock::now();
            rendered = buffer - period;
            quiet = 0;
            continue;
        }
        auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - opened).count();
        auto due = static_cast<std::uint64_t>(elapsed) * kRate / 1'000'000 + buffer + kRate / 20;
        if (rendered > due) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        snd_pcm_sframes_t avail = snd_pcm_avail_update(pcm);
        if (avail < 0) {
            ok = snd_pcm_recover(pcm, static_cast<int>(avail), 1) >= 0;
            continue;
        }
        if (static_cast<snd_pcm_uframes_t>(avail) < period) {
            snd_pcm_wait(pcm, 10);
            continue;
        }
        changes.clear();
        for (std::size_t i = 0; i < block.size(); ++i) {
            phase += kSampleSteps;
            bool ticked = false;
            for (; phase >= 0; phase -= kTickSteps) {
                sound_host::tick();
                ticked = true;
            }
            // A change from a tick is an entry starting; others are tone_on
            // and tone_off from the program.
            if (unsigned d = sound::generator_divisor(); d != synth.divisor()) {
                synth.set_divisor(d);
                if (ticked) changes.push_back(i);
            }
            block[i] = synth.next_pcm();
        }
        snd_pcm_sframes_t delay = 0;
        bool measured = snd_pcm_delay(pcm, &delay) >= 0;
        std::size_t done = 0;
        while (ok && done < block.size() && !g_stop.load(std::memory_order_relaxed)) {
            snd_pcm_sframes_t n = snd_pcm_writei(pcm, block.data() + done, block.size() - done);
            if (n == -EAGAIN) {
                snd_pcm_wait(pcm, 10);
            } else if (n < 0) {
                ok = snd_pcm_recover(pcm, static_cast<int>(n), 1) >= 0;
            } else {
                done += static_cast<std::size_t>(n);
            }
        }
        rendered += done;
        bool silent = sound::generator_divisor() == 0 && !sound_host::busy() &&
                      std::all_of(block.begin(), block.end(), [](std::int16_t v) { return v == 0; });
        quiet = silent ? quiet + done : 0;
        if (measured)
            for (std::size_t at : changes) note_latency(1000.0 * static_cast<double>(delay + static_cast<snd_pcm_sframes_t>(at)) / kRate);
    }
    snd_pcm_drop(pcm);   // what is still buffered is cut at once
    snd_pcm_close(pcm);
    return ok;
}

#endif

void start(bool allow_device) {
    std::lock_guard lock(g_control);
    if (g_thread.joinable()) return;
    g_stop = false;
    g_mode = HostAudioMode::Opening;
    g_thread = std::thread([allow_device] {
#if HAVE_ALSA
        if (allow_device && run_device()) return;
#else
        (void)allow_device;
#endif
        if (!g_stop.load()) run_timer();
    });
}

}  // namespace

namespace sound {
HostAudioMode host_audio_mode() { return g_mode.load(); }
void start_host_timer() { start(false); }
DeviceLatency device_latency() {
    std::lock_guard lock(g_stats_mutex);
    return g_stats;
}
}  // namespace sound

namespace sound_host {

void start_host_audio() { start(true); }

void stop_host_audio() {
    std::lock_guard lock(g_control);
    if (!g_thread.joinable()) return;
    g_stop = true;
    sound::wake_owner();
    g_thread.join();
    g_mode = HostAudioMode::Stopped;
}

}  // namespace sound_host
}  // namespace con
