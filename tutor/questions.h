#pragma once
// The nine questions of the tutor in three sets, each answered by one key,
// and the Correct and Wrong screens that follow an answer.  Nothing is
// random: the questions, their order and their options never change.
#include <string>

#include "tutor/score.h"

namespace tutor {

// Each asks its three questions from the first, adds every answer to the
// tally and returns after the third answer screen.
void ask_tuning_questions(const std::string& greeting_name, ScoreTally& tally);
void ask_chord_shape_questions(const std::string& greeting_name, ScoreTally& tally);
void ask_chord_sound_questions(const std::string& greeting_name, ScoreTally& tally);

// The feedback screens: a sweep, the figure climbing (falling), the message
// beside its face, a second sweep and a second's wait that a key ends.  The
// key stays queued.
void show_correct(const std::string& greeting_name, ScoreTally& tally);
void show_wrong(const std::string& greeting_name, ScoreTally& tally);

}  // namespace tutor
