#pragma once
// Listens to a tutor routine on the virtual platform: every note as heard,
// with parts of the screen as they stood when it began, and keys pressed as
// chosen notes begin.
#include <functional>
#include <string>
#include <vector>

#include "console/platform/console_state.h"
#include "console/platform/platform.h"
#include "console/sound/host.h"
#include "tests/support/tutor_test_support.h"

namespace tutor_test {

// A part of one screen row.
struct Span {
    int row, col, len;
};

struct HeardNote {
    con::Time at;      // from the start of the routine
    unsigned hz;
    con::Time tone;    // how long it sounded
    std::vector<std::string> spans;   // the spans asked for, as CP437 bytes
};

// Keys put into the keyboard buffer as note `note` (1 = the first) begins:
// a user pressing them at that moment.
struct Press {
    int note;
    std::vector<con::KeyCode> keys;
};

struct Listening {
    std::vector<HeardNote> notes;
    con::Time returned_at = 0;   // when the routine returned, from its start
    con::VirtualResult result;   // shots, the last screen, the exit
};

inline con::KeyCode key(char c) { return con::KeyCode::character(static_cast<std::uint8_t>(c)); }

// Runs `fn` with the key script, recording every note and the spans of the
// screen as each note began, and pressing `presses` as their notes begin.
Listening listen(const std::function<void()>& fn, const std::string& keys,
                 const std::vector<Span>& spans, const std::vector<Press>& presses = {},
                 long settle_ms = 400000);

}  // namespace tutor_test
