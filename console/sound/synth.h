#pragma once
// The speaker's square wave as samples: band-limited (odd harmonics below
// 0.45 of the sample rate, from shared wavetables), with a short gain ramp
// where the generator starts or stops and a short crossfade where it is
// retuned, so the entries' boundaries add no clicks.  The phase runs on
// across changes.  Used by the audio thread and by the WAV writer alike.
#include <cstddef>
#include <cstdint>

namespace con::sound {

class SquareSynth {
public:
    static constexpr unsigned kDefaultRate = 44100;
    static constexpr float kVolume = 0.25f;   // of full scale

    explicit SquareSynth(unsigned sample_rate = kDefaultRate);

    // The generator's timer divisor: 1193180 / divisor Hz, 0 silent.
    void set_divisor(unsigned divisor);
    unsigned divisor() const { return divisor_; }

    float next();                      // one sample, -1..1
    std::int16_t next_pcm();           // one 16-bit sample
    void render(std::int16_t* out, std::size_t n);

private:
    const float* table_for(double hz) const;

    unsigned rate_;
    unsigned divisor_ = 0;
    double phase_ = 0;                 // cycles, 0..1
    double step_ = 0;                  // cycles per sample
    const float* table_ = nullptr;     // nullptr: nothing below the cutoff
    const float* old_table_ = nullptr; // the tone before a retune, faded out
    double old_phase_ = 0;
    double old_step_ = 0;
    float fade_ = 0;                   // weight of the old tone
    float gain_ = 0;
    float target_ = 0;
    float ramp_;                       // gain change per sample
    float fade_step_;
};

}  // namespace con::sound
