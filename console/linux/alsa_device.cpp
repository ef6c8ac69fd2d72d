// The PCM device on Linux: ALSA's default device, when there is one.
#include "console/sound/device.h"

#if HAVE_ALSA

#include <alsa/asoundlib.h>

#include "console/sound/audio.h"

#include <chrono>
#include <thread>

namespace con::sound {
namespace {

using Clock = std::chrono::steady_clock;

// ALSA reports probe failures on stderr unless told otherwise; that would
// tear the full-screen display.
void quiet_alsa(const char*, int, const char*, int, const char*, ...) {}

constexpr unsigned kRate = SquareSynth::kDefaultRate;
constexpr unsigned kLatencyUs = 20'000;

// An idle player and a silent generator need no stream: once the device's
// buffer holds nothing but silence, the stream is stopped and the thread
// sleeps until there is something to play, so a quiet program costs no
// wakeups.  The stream then starts again with the buffer as full of silence
// as it runs, so that sounds keep the latency they have when it never stops.
// False when the device fails or the owner is stopped meanwhile.
bool sleep_while_quiet(snd_pcm_t* pcm, snd_pcm_uframes_t buffer, snd_pcm_uframes_t period) {
    snd_pcm_drop(pcm);
    while (!wait_for_sound())
        if (stopping()) return false;
    if (stopping() || snd_pcm_prepare(pcm) < 0) return false;
    std::vector<std::int16_t> silence(buffer - period, 0);
    return silence.empty() || snd_pcm_writei(pcm, silence.data(), silence.size()) >= 0;
}

}  // namespace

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
    device_opened(kRate, static_cast<unsigned>(buffer), static_cast<unsigned>(period));

    DeviceRenderer renderer(kRate);
    std::vector<std::int16_t> block(period);
    std::vector<std::size_t> changes;   // offsets in the block where an entry started
    bool ok = true;
    // A device that takes samples faster than it can play them (ALSA's null
    // device, a broken plugin) must not make the player race or the thread
    // spin: rendering is held to the monotonic clock plus the buffer.
    Clock::time_point opened = Clock::now();
    std::uint64_t rendered = 0;
    snd_pcm_uframes_t quiet = 0;   // silent frames written since the last sound
    while (ok && !stopping()) {
        if (quiet >= buffer) {
            if (!sleep_while_quiet(pcm, buffer, period)) {
                ok = stopping();   // stopped, or the device failed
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
        renderer.render(block.data(), block.size(), changes);
        snd_pcm_sframes_t delay = 0;
        bool measured = snd_pcm_delay(pcm, &delay) >= 0;
        std::size_t done = 0;
        while (ok && done < block.size() && !stopping()) {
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
        quiet = DeviceRenderer::quiet(block.data(), block.size()) ? quiet + done : 0;
        if (measured)
            for (std::size_t at : changes) note_latency(1000.0 * static_cast<double>(delay + static_cast<snd_pcm_sframes_t>(at)) / kRate);
    }
    snd_pcm_drop(pcm);   // what is still buffered is cut at once
    snd_pcm_close(pcm);
    return ok;
}

}  // namespace con::sound

#else

namespace con::sound {
// A build without ALSA has no device: the timer owns the player.
bool run_device() { return false; }
}  // namespace con::sound

#endif
