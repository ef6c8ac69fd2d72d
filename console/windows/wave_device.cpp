// The PCM device on Windows: the default wave output (waveOut), fed a ring
// of short blocks.  The samples it has taken step the player, as ALSA's do
// on Linux, so the notes run on the device's clock.
#include <windows.h>

#include <mmsystem.h>

#include <array>
#include <vector>

#include "console/sound/audio.h"
#include "console/sound/device.h"

namespace con::sound {
namespace {

constexpr unsigned kRate = SquareSynth::kDefaultRate;
constexpr unsigned kPeriod = kRate / 100;   // 10 ms a block
constexpr std::size_t kBlocks = 4;          // 40 ms queued at most

struct Block {
    WAVEHDR header{};
    std::vector<std::int16_t> samples = std::vector<std::int16_t>(kPeriod);
    bool queued = false;
};

class WaveOut {
public:
    bool open() {
        done_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        WAVEFORMATEX format{};
        format.wFormatTag = WAVE_FORMAT_PCM;
        format.nChannels = 1;
        format.nSamplesPerSec = kRate;
        format.wBitsPerSample = 16;
        format.nBlockAlign = 2;
        format.nAvgBytesPerSec = kRate * 2;
        if (!done_ || waveOutOpen(&out_, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(done_), 0,
                                  CALLBACK_EVENT) != MMSYSERR_NOERROR) {
            out_ = nullptr;
            return false;
        }
        for (Block& b : blocks_) {
            b.header.lpData = reinterpret_cast<LPSTR>(b.samples.data());
            b.header.dwBufferLength = kPeriod * sizeof(std::int16_t);
            if (waveOutPrepareHeader(out_, &b.header, sizeof b.header) != MMSYSERR_NOERROR) return false;
        }
        return true;
    }
    ~WaveOut() {
        if (out_) {
            waveOutReset(out_);   // what is still queued is cut at once
            for (Block& b : blocks_)
                if (b.header.dwFlags & WHDR_PREPARED) waveOutUnprepareHeader(out_, &b.header, sizeof b.header);
            waveOutClose(out_);
        }
        if (done_) CloseHandle(done_);
    }

    // A block the device has finished with (or never had), or nullptr
    // after waiting a moment for one.
    Block* free_block() {
        for (Block& b : blocks_) {
            if (b.queued && (b.header.dwFlags & WHDR_DONE)) b.queued = false;
            if (!b.queued) return &b;
        }
        WaitForSingleObject(done_, 20);
        return nullptr;
    }
    std::size_t queued() const {
        std::size_t n = 0;
        for (const Block& b : blocks_) n += b.queued && !(b.header.dwFlags & WHDR_DONE);
        return n;
    }
    bool play(Block& b) {
        b.header.dwFlags &= ~static_cast<DWORD>(WHDR_DONE);
        b.queued = waveOutWrite(out_, &b.header, sizeof b.header) == MMSYSERR_NOERROR;
        return b.queued;
    }
    // Everything queued stops; every block is free.
    void cut() {
        waveOutReset(out_);
        for (Block& b : blocks_) b.queued = false;
    }

private:
    HWAVEOUT out_ = nullptr;
    HANDLE done_ = nullptr;
    std::array<Block, kBlocks> blocks_;
};

}  // namespace

bool run_device() {
    WaveOut wave;
    if (!wave.open()) return false;
    device_opened(kRate, kPeriod * kBlocks, kPeriod);
    DeviceRenderer renderer(kRate);
    std::vector<std::size_t> changes;
    std::size_t quiet = 0;   // silent frames queued since the last sound
    while (!stopping()) {
        // A quiet program costs no wakeups: once the queue holds nothing
        // but silence, the device is stopped until there is sound to make.
        if (quiet >= kPeriod * kBlocks) {
            wave.cut();
            while (!wait_for_sound())
                if (stopping()) return true;
            quiet = 0;
            continue;
        }
        Block* b = wave.free_block();
        if (b == nullptr) continue;
        const std::size_t ahead = wave.queued() * kPeriod;
        renderer.render(b->samples.data(), kPeriod, changes);
        if (!wave.play(*b)) return false;
        quiet = DeviceRenderer::quiet(b->samples.data(), kPeriod) ? quiet + kPeriod : 0;
        for (std::size_t at : changes) note_latency(1000.0 * static_cast<double>(ahead + at) / kRate);
    }
    return true;
}

}  // namespace con::sound
