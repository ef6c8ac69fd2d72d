// Stand-in used only while the console is built without its sound module.
#include "console/sound.h"
#include "console/sound_host.h"

namespace con {
void play_music(std::string_view) {}
void play_tone(int, float) {}
void tone_on(unsigned) {}
void tone_off() {}
namespace sound_host {
void reset() {}
void silence() {}
void tick() {}
bool busy() { return false; }
void set_tone_listener(std::function<void(unsigned, unsigned)>) {}
void start_host_audio() {}
void stop_host_audio() {}
bool write_wav(const std::string&, const std::vector<ToneChange>&, Time) { return false; }
}  // namespace sound_host
}  // namespace con
