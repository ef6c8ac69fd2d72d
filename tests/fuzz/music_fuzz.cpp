// The music string reader: fuzzed strings (a NUL separates strings played
// one after the other, so settings carry over) read command by command.
// Besides the sanitizers' faults it checks that every command takes at
// least one byte, that the settings stay in their ranges, that the entries
// are well formed notes, silences and rests, and the notation's own rules:
// letters read alike in either case, and blanks and tabs count for nothing
// wherever they stand.
#include <cstdint>
#include <string>
#include <vector>

#include "console/sound/music.h"
#include "tests/support/fuzz_support.h"

namespace {

using con::sound::MusicCommand;
using con::sound::MusicReader;
using con::sound::MusicState;
using con::sound::SoundEntry;

constexpr unsigned kLowestHz = 65;     // C of octave 0
constexpr unsigned kHighestHz = 7902;  // B of octave 6

struct Outcome {
    std::vector<SoundEntry> entries;
    std::vector<MusicState> states;   // after each command
    bool error = false;
};

void check_state(const MusicState& s) {
    FUZZ_CHECK(s.tempo >= 32 && s.tempo <= 255, "tempo %d", s.tempo);
    FUZZ_CHECK(s.length >= 1 && s.length <= 64, "length %d", s.length);
    FUZZ_CHECK(s.octave >= 0 && s.octave <= 6, "octave %d", s.octave);
}

void check_command(const MusicCommand& cmd) {
    FUZZ_CHECK(cmd.count >= 0 && cmd.count <= 2, "%d entries", cmd.count);
    if (cmd.kind != MusicCommand::Kind::Done) {
        FUZZ_CHECK(cmd.count == 0, "%d entries with an end or an error", cmd.count);
        return;
    }
    if (cmd.count == 0) return;   // a setting
    const SoundEntry& first = cmd.entries[0];
    FUZZ_CHECK(first.counts_as_note, "a command's first entry is no note");
    FUZZ_CHECK(first.ticks > 0, "an entry of no ticks");
    FUZZ_CHECK(first.hz == 0 || (first.hz >= kLowestHz && first.hz <= kHighestHz), "pitch %u Hz", first.hz);
    if (cmd.count == 2) {
        const SoundEntry& gap = cmd.entries[1];
        FUZZ_CHECK(first.hz != 0, "a rest with a silence after it");
        FUZZ_CHECK(!gap.counts_as_note && gap.hz == 0 && gap.ticks > 0, "a note's silence is not one");
    }
}

// Reads `strings` in turn with one state, as a program's play calls would.
Outcome read_all(const std::vector<std::string>& strings) {
    Outcome out;
    MusicState state;
    for (const std::string& text : strings) {
        MusicReader reader(text, state);
        for (std::size_t commands = 0;; ++commands) {
            FUZZ_CHECK(commands <= text.size(), "more commands than bytes in \"%s\"",
                       fuzz::printable(text).c_str());
            MusicCommand cmd = reader.next();
            check_command(cmd);
            check_state(state);
            if (cmd.kind == MusicCommand::Kind::End) break;
            if (cmd.kind == MusicCommand::Kind::Error) {
                out.error = true;
                return out;   // the program stops at the bad command
            }
            for (int i = 0; i < cmd.count; ++i) out.entries.push_back(cmd.entries[static_cast<std::size_t>(i)]);
            out.states.push_back(state);
        }
        // An ended reader stays ended.
        FUZZ_CHECK(reader.next().kind == MusicCommand::Kind::End, "a command after the end");
    }
    return out;
}

bool same(const Outcome& a, const Outcome& b) {
    if (a.error != b.error || a.entries.size() != b.entries.size() || a.states.size() != b.states.size())
        return false;
    for (std::size_t i = 0; i < a.entries.size(); ++i) {
        const SoundEntry &x = a.entries[i], &y = b.entries[i];
        if (x.counts_as_note != y.counts_as_note || x.hz != y.hz || x.ticks != y.ticks) return false;
    }
    for (std::size_t i = 0; i < a.states.size(); ++i) {
        const MusicState &x = a.states[i], &y = b.states[i];
        if (x.tempo != y.tempo || x.length != y.length || x.octave != y.octave ||
            x.articulation != y.articulation || x.mode != y.mode)
            return false;
    }
    return true;
}

std::string joined(const std::vector<std::string>& strings) {
    std::string s;
    for (const std::string& t : strings) s += "[" + fuzz::printable(t) + "]";
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> strings(1), upper(1), bare(1);
    for (std::size_t i = 0; i < size; ++i) {
        const char c = static_cast<char>(data[i]);
        if (c == '\0') {
            strings.emplace_back();
            upper.emplace_back();
            bare.emplace_back();
            continue;
        }
        strings.back() += c;
        upper.back() += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        if (c != ' ' && c != '\t') bare.back() += c;
    }
    const Outcome plain = read_all(strings);
    FUZZ_CHECK(same(plain, read_all(upper)), "upper case reads otherwise: %s", joined(strings).c_str());
    FUZZ_CHECK(same(plain, read_all(bare)), "without blanks reads otherwise: %s", joined(strings).c_str());
    return 0;
}
