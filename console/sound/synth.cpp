#include "console/sound/synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "console/sound/queue.h"

namespace con::sound {
namespace {

constexpr std::size_t kTableSize = 4096;   // holds harmonics up to 2047
constexpr unsigned kMaxHarmonic = 2047;

// Band-limited squares, one per highest odd harmonic in a sparse ladder: all
// odd counts up to 15, then steps of about a sixth.  Each table is the one
// before plus its new harmonics, so building them all costs one pass.
struct Tables {
    std::vector<unsigned> top;                  // highest harmonic of table i
    std::vector<std::vector<float>> wave;       // kTableSize + 1 samples each

    Tables() {
        for (unsigned h = 1; h <= kMaxHarmonic;) {
            top.push_back(h);
            unsigned next = h < 15 ? h + 2 : static_cast<unsigned>(h * 1.18);
            h = std::max(h + 2, next | 1u);
        }
        // sin(2 pi h i / N) is the sine table at (h i) mod N.
        std::vector<double> sine(kTableSize);
        for (std::size_t i = 0; i < kTableSize; ++i)
            sine[i] = std::sin(2.0 * std::numbers::pi * static_cast<double>(i) / kTableSize);
        std::vector<double> sum(kTableSize, 0.0);
        unsigned h = 1;
        for (unsigned t : top) {
            for (; h <= t; h += 2) {
                double a = 4.0 / (std::numbers::pi * h);
                for (std::size_t i = 0; i < kTableSize; ++i) sum[i] += a * sine[(h * i) % kTableSize];
            }
            std::vector<float> w(kTableSize + 1);
            for (std::size_t i = 0; i < kTableSize; ++i) w[i] = static_cast<float>(sum[i]);
            w[kTableSize] = w[0];
            wave.push_back(std::move(w));
        }
    }
};

// Never destroyed, for an audio thread still rendering while exit() runs.
const Tables& tables() {
    static const Tables& t = *new Tables;
    return t;
}

float lookup(const float* table, double phase) {
    double pos = phase * kTableSize;
    auto i = static_cast<std::size_t>(pos);
    float frac = static_cast<float>(pos - static_cast<double>(i));
    return table[i] + frac * (table[i + 1] - table[i]);
}

void advance(double& phase, double step) {
    phase += step;
    if (phase >= 1.0) phase -= std::floor(phase);
}

}  // namespace

SquareSynth::SquareSynth(unsigned sample_rate)
    : rate_(sample_rate == 0 ? kDefaultRate : sample_rate),
      ramp_(1.0f / (0.002f * static_cast<float>(rate_))),
      fade_step_(1.0f / (0.001f * static_cast<float>(rate_))) {
    tables();
}

const float* SquareSynth::table_for(double hz) const {
    const Tables& t = tables();
    double limit = 0.45 * rate_ / hz;   // highest harmonic allowed
    if (limit < 1.0) return nullptr;
    auto it = std::upper_bound(t.top.begin(), t.top.end(), static_cast<unsigned>(limit));
    return t.wave[static_cast<std::size_t>(it - t.top.begin()) - 1].data();
}

void SquareSynth::set_divisor(unsigned divisor) {
    if (divisor == divisor_) return;
    divisor_ = divisor;
    if (divisor == 0) {
        target_ = 0;   // ramp down at the last pitch
        return;
    }
    double hz = static_cast<double>(kTimerClock) / divisor;
    const float* t = table_for(hz);
    if (gain_ > 0 && table_) {   // the old tone fades out at its own pitch
        old_table_ = table_;
        old_phase_ = phase_;
        old_step_ = step_;
        fade_ = 1.0f;
    }
    table_ = t;
    step_ = hz / rate_;
    target_ = 1;
}

float SquareSynth::next() {
    if (gain_ != target_) {
        gain_ = gain_ < target_ ? std::min(target_, gain_ + ramp_) : std::max(target_, gain_ - ramp_);
    }
    float v = 0;
    if (gain_ > 0) {
        v = table_ ? lookup(table_, phase_) : 0.0f;
        if (fade_ > 0) {
            v += fade_ * (lookup(old_table_, old_phase_) - v);
            fade_ = std::max(0.0f, fade_ - fade_step_);
            advance(old_phase_, old_step_);
        }
        v *= gain_;
    }
    advance(phase_, step_);
    return v;
}

std::int16_t SquareSynth::next_pcm() {
    float v = next() * kVolume * 32767.0f;
    return static_cast<std::int16_t>(std::lrint(std::clamp(v, -32767.0f, 32767.0f)));
}

void SquareSynth::render(std::int16_t* out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) out[i] = next_pcm();
}

}  // namespace con::sound
