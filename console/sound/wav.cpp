// The generator's changes rendered as a WAV file, with the audio thread's
// own synthesis.
#include <cstdio>
#include <memory>

#include "console/sound/host.h"
#include "console/sound/synth.h"

namespace con::sound_host {
namespace {

// Appends the low `bytes` bytes of v, lowest first, whatever the host's byte order: 44100 in four
// bytes is 44 AC 00 00 in hex.
void put_le(std::string& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

bool write_wav(const std::string& path, const std::vector<ToneChange>& changes, Time end) {
    constexpr unsigned kRate = sound::SquareSynth::kDefaultRate;
    // The first sample at or after each change takes it.
    auto sample_at = [](Time t) -> std::uint64_t {
        // Whole seconds are converted apart from the remainder, so a long time is never multiplied
        // by the rate in one piece. The remainder is rounded up.
        return t / kUnitsPerSecond * kRate + ((t % kUnitsPerSecond) * kRate + kUnitsPerSecond - 1) / kUnitsPerSecond;
    };
    std::uint64_t frames = sample_at(end);
    // The RIFF size field holds 36 plus two bytes a frame and must fit in 32 bits.
    constexpr std::uint64_t kMaxFrames = (0xFFFFFFFFull - 36) / 2;
    if (frames > kMaxFrames) return false;

    std::string out;
    out.reserve(44 + frames * 2);
    out += "RIFF";
    put_le(out, static_cast<std::uint32_t>(36 + frames * 2), 4);
    out += "WAVEfmt ";
    put_le(out, 16, 4);
    put_le(out, 1, 2);             // PCM
    put_le(out, 1, 2);             // mono
    put_le(out, kRate, 4);
    put_le(out, kRate * 2, 4);     // bytes a second
    put_le(out, 2, 2);             // bytes a frame
    put_le(out, 16, 2);            // bits
    out += "data";
    put_le(out, static_cast<std::uint32_t>(frames * 2), 4);

    sound::SquareSynth synth(kRate);
    // Changes must be in time order. When several fall on one sample they are applied in turn, and
    // the last sets the tone.
    std::size_t next = 0;
    for (std::uint64_t n = 0; n < frames; ++n) {
        while (next < changes.size() && sample_at(changes[next].at) <= n) synth.set_divisor(changes[next++].divisor);
        put_le(out, static_cast<std::uint16_t>(synth.next_pcm()), 2);
    }

    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!f) return false;
    if (std::fwrite(out.data(), 1, out.size(), f.get()) != out.size()) return false;
    // Releasing first prevents a second close, and the result of fclose reports buffered data that
    // could not be written.
    return std::fclose(f.release()) == 0;
}

}  // namespace con::sound_host
