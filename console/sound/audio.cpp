// The real owner of the sound player.  When the host's PCM device opens
// (device.h), the audio thread renders the generator's square wave and steps
// the player by the samples it has rendered, so the notes run on the
// device's own clock and never drift from what is heard.  When none opens (a
// headless machine), the same thread steps the player on the monotonic clock
// against absolute deadlines, silently.
#include <atomic>
#include <cerrno>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#if !defined(_WIN32)
#include <signal.h>
#endif

#include "console/clock/time.h"
#include "console/sound/audio.h"
#include "console/sound/device.h"
#include "console/sound/host.h"

namespace con {
namespace {

using sound::HostAudioMode;

std::mutex g_control;                  // start and stop
// Never destroyed: an exit() before stop_host_audio() must not end in
// std::terminate for a thread still joinable.  Made in static storage, not
// on the heap: a program started with too little memory must get as far as
// saying so.
alignas(std::thread) unsigned char g_thread_storage[sizeof(std::thread)];
std::thread& g_thread = *::new (g_thread_storage) std::thread;
std::atomic<bool> g_stop{false};
std::atomic<HostAudioMode> g_mode{HostAudioMode::Stopped};

std::mutex g_stats_mutex;
sound::DeviceLatency g_stats;
double g_latency_sum_ms = 0;

// The player is a state machine whose next change is known: the thread
// sleeps from one change to the next (a tone's end, the next entry), and
// not at all while the player is idle.
void run_timer() {
    g_mode = HostAudioMode::Timer;
    sound::follow_clock(true);
    while (!g_stop.load(std::memory_order_relaxed)) sound::sleep_to_change();
    sound::follow_clock(false);
}

// 0, or the error number of a thread that could not be started (EAGAIN
// when there is no memory left for its stack).
int start(bool allow_device) {
    std::lock_guard lock(g_control);
    if (g_thread.joinable()) return 0;
    g_stop = false;
    g_mode = HostAudioMode::Opening;
#if !defined(_WIN32)
    // The thread is born with the signals sent from outside blocked, so
    // that their handlers (which restore the terminal) always run on the
    // program's own thread; a fault of the thread's own still reaches it.
    sigset_t outside, before;
    sigfillset(&outside);
    for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT}) sigdelset(&outside, fault);
    pthread_sigmask(SIG_BLOCK, &outside, &before);
#endif
    int error = 0;
    try {
        g_thread = std::thread([allow_device] {
            if (allow_device && sound::run_device()) return;
            if (!g_stop.load()) run_timer();
        });
    } catch (const std::system_error& e) {
        error = e.code().value() != 0 ? e.code().value() : EAGAIN;
        g_mode = HostAudioMode::Stopped;
    }
#if !defined(_WIN32)
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
#endif
    return error;
}

}  // namespace

namespace sound {
bool stopping() { return g_stop.load(std::memory_order_relaxed); }

void device_opened(unsigned rate, unsigned buffer_frames, unsigned period_frames) {
    {
        std::lock_guard lock(g_stats_mutex);
        g_stats = {};
        g_stats.sample_rate = rate;
        g_stats.buffer_frames = buffer_frames;
        g_stats.period_frames = period_frames;
        g_latency_sum_ms = 0;
    }
    g_mode = HostAudioMode::Device;
}

void note_latency(double ms) {
    std::lock_guard lock(g_stats_mutex);
    ++g_stats.entries;
    g_latency_sum_ms += ms;
    g_stats.mean_ms = g_latency_sum_ms / static_cast<double>(g_stats.entries);
    if (ms > g_stats.max_ms) g_stats.max_ms = ms;
}

HostAudioMode host_audio_mode() { return g_mode.load(); }
void start_host_timer() { start(false); }
DeviceLatency device_latency() {
    std::lock_guard lock(g_stats_mutex);
    return g_stats;
}
}  // namespace sound

namespace sound_host {

int start_host_audio() { return start(true); }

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
