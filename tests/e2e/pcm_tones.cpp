// Compares the sound a program sent to its PCM device, captured as raw
// 16-bit mono samples, with the tone log of the same keys on the virtual
// platform: the same tones in the same order, each at its pitch (from its
// zero crossings) and of its length.  The device's stream stops while it is
// quiet, so the silences between bursts of sound are not compared.
// Usage: pcm_tones RAW_FILE TONE_LOG      (exit 0 when they agree)
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "console/sound/synth.h"

namespace {

constexpr double kRate = con::sound::SquareSynth::kDefaultRate;
// Zeros within a tone: near its crossings and at the start of its ramp.
// A longer run of them is a silence.
constexpr std::size_t kSilentRun = 100;
// A tone sounds on for the generator's ramp down after it stops (2 ms), and
// entries start on the sound tick (1.7 ms).
constexpr double kLongerMs = 5.0, kShorterMs = 2.0;
constexpr double kPitchShare = 0.01;

struct Tone {
    double ms;
    double hz;
};

std::vector<std::int16_t> read_samples(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::int16_t> out(bytes.size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i) {
        auto lo = static_cast<std::uint8_t>(bytes[2 * i]);
        auto hi = static_cast<std::uint8_t>(bytes[2 * i + 1]);
        out[i] = static_cast<std::int16_t>(lo | (hi << 8));
    }
    return out;
}

// The pitch of samples [from, to): half the sign changes between the first
// and the last one, over the time between them.
double pitch(const std::vector<std::int16_t>& s, std::size_t from, std::size_t to) {
    std::size_t first = 0, last = 0, changes = 0;
    int sign = 0;
    for (std::size_t i = from; i < to; ++i) {
        if (s[i] == 0) continue;
        int now = s[i] > 0 ? 1 : -1;
        if (sign != 0 && now != sign) {
            if (changes++ == 0) first = i;
            last = i;
        }
        sign = now;
    }
    if (changes < 2) return 0;
    return static_cast<double>(changes - 1) / 2.0 / (static_cast<double>(last - first) / kRate);
}

std::vector<Tone> captured_tones(const std::vector<std::int16_t>& s) {
    std::vector<Tone> tones;
    std::size_t i = 0;
    while (i < s.size()) {
        if (s[i] == 0) {
            ++i;
            continue;
        }
        std::size_t start = i, end = i + 1;
        for (std::size_t j = i; j < s.size() && j < end + kSilentRun; ++j)
            if (s[j] != 0) end = j + 1;
        tones.push_back({static_cast<double>(end - start) * 1000.0 / kRate, pitch(s, start, end)});
        i = end;
    }
    return tones;
}

// "MICROSECONDS HZ" lines: each sounding entry lasts until the next line.
bool logged_tones(const char* path, std::vector<Tone>* tones) {
    std::ifstream in(path);
    std::string line;
    long long at = 0, prev_at = 0;
    unsigned hz = 0, prev_hz = 0;
    bool any = false;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        if (!(fields >> at >> hz)) return false;
        if (any && prev_hz != 0) {
            if (hz != 0) return false;   // a tone straight after a tone cannot be told apart
            tones->push_back({static_cast<double>(at - prev_at) / 1000.0, static_cast<double>(prev_hz)});
        }
        prev_at = at;
        prev_hz = hz;
        any = true;
    }
    return !any || prev_hz == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: pcm_tones RAW_FILE TONE_LOG\n", stderr);
        return 2;
    }
    std::vector<Tone> want;
    if (!logged_tones(argv[2], &want)) {
        std::fprintf(stderr, "pcm_tones: %s is no tone log of separate tones\n", argv[2]);
        return 2;
    }
    std::vector<Tone> got = captured_tones(read_samples(argv[1]));
    bool ok = got.size() == want.size();
    for (std::size_t i = 0; i < got.size() && i < want.size(); ++i) {
        double dl = got[i].ms - want[i].ms;
        ok = ok && dl >= -kShorterMs && dl <= kLongerMs &&
             std::fabs(got[i].hz - want[i].hz) <= want[i].hz * kPitchShare + 1.0;
    }
    std::printf("%-24s %s\n", "logged (ms Hz)", "captured (ms Hz)");
    for (std::size_t i = 0; (i < got.size() || i < want.size()) && i < 50; ++i) {
        char a[64] = "-", b[64] = "-";
        if (i < want.size()) std::snprintf(a, sizeof a, "%8.1f %7.1f", want[i].ms, want[i].hz);
        if (i < got.size()) std::snprintf(b, sizeof b, "%8.1f %7.1f", got[i].ms, got[i].hz);
        std::printf("%-24s %s\n", a, b);
    }
    return ok ? 0 : 1;
}
