/*
 * Turns a music string into queue entries. next() takes a letter, reads its operand through peek()
 * and number(), and then either changes the shared MusicState or passes a pitch and a length to
 * sound(), which works out duration units, dots, articulation and ticks. Settings are written at
 * once, so they affect the commands after them and stay in force even when a later command gives
 * an error.
 */
#include "console/sound/music.h"

namespace con::sound {
namespace {

// Octave 6, equal temperament from A = 440 Hz, rounded to whole hertz.
constexpr std::array<unsigned, 12> kTopOctave = {4186, 4435, 4699, 4978, 5274, 5588,
                                                 5920, 6272, 6645, 7040, 7459, 7902};
// The white keys' steps from C, for the letters A to G.
constexpr std::array<int, 7> kLetterStep = {9, 11, 0, 2, 4, 5, 7};

constexpr unsigned kMaxUnits = 65535;

MusicCommand error() { return {MusicCommand::Kind::Error, {}, 0}; }
MusicCommand done() { return {MusicCommand::Kind::Done, {}, 0}; }

}  // namespace

// Each octave below 6 halves the table value, so octave 0, step 0 gives (4186 + 32) >> 6 = 65.
unsigned pitch_hz(int octave, int step) {
    unsigned shift = static_cast<unsigned>(6 - octave);
    unsigned top = kTopOctave[static_cast<std::size_t>(step)];
    // Without this return the rounding term would shift by 0 - 1, a huge unsigned count, which is
    // undefined.
    if (shift == 0) return top;
    return (top + (1u << (shift - 1))) >> shift;   // half up
}

// Tempo 120 with length 4 gives 200 units. Within the state's ranges the result runs from 5 (255,
// 64) to 3000 (32, 1), so it is never 0.
unsigned base_units(int tempo, int length) {
    return 96000u / static_cast<unsigned>(tempo * length);
}

std::uint16_t units_to_ticks(std::uint32_t units) {
    std::uint32_t ticks = units + units / 2;
    return static_cast<std::uint16_t>(ticks > 65535 ? 65535 : ticks);
}

void MusicReader::skip_blanks() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
}

// Skips blanks but leaves the character itself unread; callers advance pos_ once they accept it.
// Going through unsigned char keeps bytes above 127 from turning negative and passing for the end.
int MusicReader::peek() {
    skip_blanks();
    if (pos_ >= text_.size()) return -1;
    unsigned char c = static_cast<unsigned char>(text_[pos_]);
    return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
}

// With no digits this succeeds with a value of 0, so callers that need an operand must test
// *present as well.
bool MusicReader::number(unsigned* value, bool* present) {
    std::uint32_t v = 0;
    *present = false;
    for (int c = peek(); c >= '0' && c <= '9'; c = peek()) {
        ++pos_;
        *present = true;
        v = v * 10 + static_cast<unsigned>(c - '0');
        // Testing after each digit keeps v below 655360, so a long run of digits cannot wrap
        // round.
        if (v > 65535) return false;
    }
    *value = v;
    return true;
}

void MusicReader::dots(int* count) {
    *count = 0;
    while (peek() == '.') {
        ++pos_;
        ++*count;
    }
}

// The entries of a note (hz > 0) or a rest of `length`, with `dots` read next.
MusicCommand MusicReader::sound(unsigned hz, int length, bool is_rest) {
    int ndots = 0;
    dots(&ndots);
    std::uint32_t total = base_units(state_.tempo, length);
    std::uint32_t add = total / 2;
    // Each dot adds half of what the one before added: 200 units with two dots become 200 + 100 +
    // 50 = 350.
    for (int i = 0; i < ndots && add > 0; ++i, add /= 2) {
        total += add;
        if (total > kMaxUnits) return error();
    }

    MusicCommand cmd{MusicCommand::Kind::Done, {}, 0};
    if (is_rest) {
        // A rest is one entry whatever the articulation, and it counts as a note for the
        // foreground wait.
        cmd.entries[cmd.count++] = {true, 0, units_to_ticks(total)};
        return cmd;
    }
    std::uint32_t tone = total, rest = 0;
    switch (state_.articulation) {
    case Articulation::Normal:
        // 200 units split into 175 of tone and 25 of silence.
        tone = total * 7 / 8;
        rest = total / 8;
        break;
    case Articulation::Staccato:
        tone = total * 3 / 4;
        rest = total / 4;
        break;
    case Articulation::Legato:
        break;
    }
    if (tone == 0) tone = 1;
    cmd.entries[cmd.count++] = {true, hz, units_to_ticks(tone)};
    // The silence does not count as a note. An empty one is left out because the player would
    // still spend a tick on it.
    if (rest > 0) cmd.entries[cmd.count++] = {false, 0, units_to_ticks(rest)};
    return cmd;
}

MusicCommand MusicReader::next() {
    int c = peek();
    if (c < 0) return {};
    ++pos_;

    unsigned n = 0;
    bool present = false;
    if (c >= 'A' && c <= 'G') {
        int step = kLetterStep[static_cast<std::size_t>(c - 'A')];
        int acc = peek();
        if (acc == '#' || acc == '+') {
            // B sharp and C flat would put the step outside 0 to 11, past the ends of the pitch
            // table.
            if (c == 'B' || c == 'E') return error();
            ++pos_;
            ++step;
        } else if (acc == '-') {
            if (c == 'C' || c == 'F') return error();
            ++pos_;
            --step;
        }
        // A missing length and an explicit 0 both mean the current default.
        if (!number(&n, &present) || n > 64) return error();
        int length = n == 0 ? state_.length : static_cast<int>(n);
        return sound(pitch_hz(state_.octave, step), length, false);
    }

    switch (c) {
    case 'N':
        if (!number(&n, &present) || !present || n > 84) return error();
        if (n == 0) return sound(0, state_.length, true);
        // Notes count from 1 at the lowest C: N46 is octave 3, step 9, or 880 Hz, whatever the
        // current octave.
        return sound(pitch_hz(static_cast<int>((n - 1) / 12), static_cast<int>((n - 1) % 12)),
                     state_.length, false);
    case 'O':
        if (!number(&n, &present) || !present || n > 6) return error();
        state_.octave = static_cast<int>(n);
        return done();
    case '<':
        if (state_.octave > 0) --state_.octave;
        return done();
    case '>':
        if (state_.octave < 6) ++state_.octave;
        return done();
    case 'L':
        if (!number(&n, &present) || !present || n < 1 || n > 64) return error();
        state_.length = static_cast<int>(n);
        return done();
    case 'T':
        if (!number(&n, &present) || !present || n < 32 || n > 255) return error();
        state_.tempo = static_cast<int>(n);
        return done();
    case 'P':
        if (!number(&n, &present) || !present || n > 64) return error();
        // P0 makes no entry, but its dots must be consumed or the next call would reject them as a
        // command.
        if (n == 0) {
            int ignored = 0;
            dots(&ignored);
            return done();
        }
        return sound(0, static_cast<int>(n), true);
    case 'M':
        switch (peek()) {
        case 'F': state_.mode = PlayMode::Foreground; break;
        case 'B': state_.mode = PlayMode::Background; break;
        case 'N': state_.articulation = Articulation::Normal; break;
        case 'L': state_.articulation = Articulation::Legato; break;
        case 'S': state_.articulation = Articulation::Staccato; break;
        default: return error();
        }
        ++pos_;
        return done();
    default:
        return error();
    }
}

}  // namespace con::sound
