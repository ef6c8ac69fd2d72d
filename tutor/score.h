#pragma once
// The tally of answers and the score pages that report it.
#include <cstdint>
#include <string>

namespace tutor {

// Kept by the section that asks; the question routines only add to it.
struct ScoreTally {
    std::int16_t correct = 0;   // questions answered right
    std::int16_t asked = 0;     // questions answered, right or wrong
};

// A fresh panel on the cyan screen with "Well NAME," and the two score
// lines; leaves the colours at 15 on 1.
void write_score_page(const std::string& greeting_name, const ScoreTally& tally);

// The page that ends a lesson's three questions: the score, then praise for
// three right or the advice to do the section again.  M at either prompt
// returns at once.
void show_section_score(const std::string& greeting_name, const ScoreTally& tally);

}  // namespace tutor
