// The audio worklet's module: the speaker's square-wave synthesiser alone,
// rendering floats for Web Audio.  No imports, no runtime: the worklet
// instantiates it as it is.
#include <cstdint>
#include <new>

#include "console/sound/synth.h"

namespace {

constexpr unsigned kBlock = 128;   // a render quantum of Web Audio
float g_out[kBlock];
alignas(con::sound::SquareSynth) unsigned char g_storage[sizeof(con::sound::SquareSynth)];
con::sound::SquareSynth* g_synth = nullptr;

}  // namespace

extern "C" {

// Starts the synthesiser at this sample rate.
__attribute__((export_name("synth_start"))) void synth_start(unsigned rate) {
    g_synth = new (g_storage) con::sound::SquareSynth(rate);
}

// The generator's timer divisor from now on (0: silent).
__attribute__((export_name("synth_set"))) void synth_set(unsigned divisor) {
    if (g_synth) g_synth->set_divisor(divisor);
}

// Renders n <= 128 samples into synth_output(), at the speaker's volume.
__attribute__((export_name("synth_render"))) void synth_render(unsigned n) {
    for (unsigned i = 0; i < n && i < kBlock; ++i)
        g_out[i] = g_synth ? g_synth->next() * con::sound::SquareSynth::kVolume : 0.0f;
}

__attribute__((export_name("synth_output"))) float* synth_output() { return g_out; }

}
