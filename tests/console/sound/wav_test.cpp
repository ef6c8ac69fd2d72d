// The synthesised speaker: the WAV file's form, its pitch, the band limit
// and the boundaries between entries.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

#include "console/sound/host.h"
#include "console/sound/synth.h"

namespace {

using con::kUnitsPerMs;
using con::sound_host::ToneChange;

constexpr unsigned kRate = 44100;

// Walks from the highest byte down, shifting what it has left each time: the bytes 44 AC 00 00
// give 0xAC44, 44100. The cast to unsigned char keeps bytes from 0x80 up from being sign-extended
// over the bits already gathered.
std::uint32_t le(const std::string& b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
    return v;
}

std::vector<double> read_wav(const std::vector<ToneChange>& changes, con::Time end) {
    std::string path = ::testing::TempDir() + "sound_test.wav";
    EXPECT_TRUE(con::sound_host::write_wav(path, changes, end));
    std::ifstream f(path, std::ios::binary);
    std::string b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_GE(b.size(), 44u);
    EXPECT_EQ(b.substr(0, 4), "RIFF");
    EXPECT_EQ(b.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(le(b, 20, 2), 1u);        // PCM
    EXPECT_EQ(le(b, 22, 2), 1u);        // mono
    EXPECT_EQ(le(b, 24, 4), kRate);
    EXPECT_EQ(le(b, 34, 2), 16u);
    EXPECT_EQ(b.substr(36, 4), "data");
    // The data size counts what follows the 44-byte header, the RIFF size all but its own first 8
    // bytes: one second of sound gives 88200 and 88236.
    EXPECT_EQ(le(b, 40, 4), b.size() - 44);
    EXPECT_EQ(le(b, 4, 4), b.size() - 8);
    std::vector<double> s;
    for (std::size_t i = 44; i + 1 < b.size(); i += 2)
        s.push_back(static_cast<std::int16_t>(le(b, i, 2)) / 32768.0);
    return s;
}

double peak(const std::vector<double>& s, std::size_t from, std::size_t to) {
    double p = 0;
    for (std::size_t i = from; i < to; ++i) p = std::max(p, std::abs(s[i]));
    return p;
}

TEST(Wav, SoundsTheGeneratorsRealPitchThenSilence) {
    // 440 Hz asked: the generator makes 1193180 / 2711 = 440.12 Hz
    auto s = read_wav({{0, 440, 2711}, {500 * kUnitsPerMs, 0, 0}}, 1000 * kUnitsPerMs);
    ASSERT_EQ(s.size(), kRate);
    // rising zero crossings over 0.4 s
    std::size_t from = kRate / 20, to = kRate * 9 / 20;
    int rises = 0;
    std::size_t first = 0, last = 0;
    for (std::size_t i = from; i < to; ++i) {
        if (s[i - 1] < 0 && s[i] >= 0) {
            if (rises++ == 0) first = i;
            last = i;
        }
    }
    ASSERT_GT(rises, 100);
    // From the first rise to the last there are rises - 1 full periods, about 175 here, so being a
    // sample off at either end moves the result by only some hundredths of a hertz.
    double hz = (rises - 1) * static_cast<double>(kRate) / static_cast<double>(last - first);
    EXPECT_NEAR(hz, 1193180.0 / 2711, 0.3);
    // a comfortable level, and quiet once the generator stops
    EXPECT_GT(peak(s, from, to), 0.2);
    EXPECT_LT(peak(s, from, to), 0.4);
    // Silence must be exact from sample 22182 on, 3 ms after the stop at 22050; the gap leaves
    // room for the fade.
    EXPECT_EQ(peak(s, kRate / 2 + kRate * 3 / 1000, kRate), 0.0);
}

// The magnitude of one frequency in a Hann-windowed stretch.
double magnitude(const std::vector<double>& s, double hz) {
    std::size_t n = s.size();
    double re = 0, im = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // Hann weights fall to zero at both ends, so the strong fundamental hardly leaks into the
        // frequency being measured. The sums are not scaled by the length, so only ratios within
        // one stretch mean anything.
        double w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n));
        double a = 2 * std::numbers::pi * hz * static_cast<double>(i) / kRate;
        re += w * s[i] * std::cos(a);
        im += w * s[i] * std::sin(a);
    }
    return std::hypot(re, im);
}

TEST(Synth, HighTonesDoNotAlias) {
    struct Case {
        unsigned divisor;
        int harmonic;   // the first one above the Nyquist frequency
    };
    for (Case c : {Case{151, 3}, Case{298, 7}, Case{542, 11}}) {   // 7902, 4004, 2201 Hz
        con::sound::SquareSynth synth(kRate);
        synth.set_divisor(c.divisor);
        std::vector<double> s(8192);
        for (int i = 0; i < 1000; ++i) synth.next();   // past the start
        for (double& v : s) v = synth.next();
        double f = 1193180.0 / c.divisor;
        // A harmonic above 22050 Hz would fold back to the sample rate less its own frequency: for
        // divisor 151 the third, 23706 Hz, would be heard at 20394 Hz.
        double alias = kRate - c.harmonic * f;
        ASSERT_GT(alias, 0);
        double fundamental = magnitude(s, f);
        EXPECT_LT(magnitude(s, alias) / fundamental, 1e-3) << f << " Hz";
        // the harmonics below the limit are there: a square, not a sine
        if (c.harmonic > 3) {
            // In an ideal square the nth odd harmonic has 1/n of the fundamental's strength.
            // Divisor 151 is left out because its third harmonic already lies above the limit.
            EXPECT_NEAR(magnitude(s, 3 * f) / fundamental, 1.0 / 3, 0.02) << f << " Hz";
        }
    }
}

TEST(Synth, EntryBoundariesAddNoClicks) {
    con::sound::SquareSynth synth(kRate);
    auto take = [&](std::size_t n) {
        std::vector<double> v(n);
        for (double& x : v) x = synth.next();
        return v;
    };
    auto max_step = [](const std::vector<double>& v) {
        double m = 0;
        for (std::size_t i = 1; i < v.size(); ++i) m = std::max(m, std::abs(v[i] - v[i - 1]));
        return m;
    };
    synth.set_divisor(2711);   // from silence: a ramp, not a jump
    auto start = take(4410);
    EXPECT_LT(peak(start, 0, 10), 0.2 * peak(start, 0, start.size()));
    double low = max_step(start);
    synth.set_divisor(1355);   // retuned while sounding
    auto retune = take(4410);
    double high = max_step(take(4410));
    // The value of high comes from a second stretch, once the new pitch has settled, so the
    // stretch with the change is held against steps the two tones make anyway, with 5 % to spare.
    EXPECT_LE(max_step(retune), 1.05 * std::max(low, high));
    synth.set_divisor(0);      // stopped: a fade of a few ms
    auto stop = take(441);
    EXPECT_LE(max_step(stop), 1.05 * high);
    // 132 samples are just under 3 ms; from there on the output must be exactly zero.
    EXPECT_EQ(peak(stop, 132, stop.size()), 0.0);
}

}  // namespace
