// Section 6, the test: all nine questions, the score page and its grade.
#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "tests/support/tutor_test_support.h"
#include "tutor/sections.h"

using namespace tutor;
using tutor_test::colours;
using tutor_test::run;

namespace {

// The keys of a whole test: the two opening pages, then one answer key per
// question (the chord sounds each after their "Listen" page), each given
// time for its feedback screen before its answer screen is continued.
std::string test_keys(const std::string& answers) {
    // Each piece ends in a blank so that the caller can append further steps directly; the answer
    // 2 adds "2" in quotes, then +4500 and Space.
    std::string keys = "Space Space ";
    for (std::size_t i = 0; i < answers.size(); ++i) {
        // Indexes 6 to 8 are the chord sounds. Without this extra Space the answer key would
        // arrive while the "Listen" page is still up, and the keys after it would be out of step.
        if (i >= 6) keys += "Space ";
        keys += std::string("\"") + answers[i] + "\" +4500 Space ";
    }
    return keys;
}

// The scored text carries its own blanks: 15 columns of "you have scored", 3 of score and 9 of
// "out of a " fill the 27 compared. The grade is padded to 27 as well.
struct GradeCase {
    const char* name;
    const char* answers;   // tuning 2 3 2, shapes 3 1 2, sounds 3 1 2 are right
    const char* scored;
    const char* grade;
};

// Lets a failing case be reported by its name.
void PrintTo(const GradeCase& c, std::ostream* os) { *os << c.name; }

class Section6Grade : public ::testing::TestWithParam<GradeCase> {};

}  // namespace

TEST_P(Section6Grade, ScoreAndGradeLines) {
    const GradeCase& c = GetParam();
    SectionMark mark = SectionMark::NotVisited;
    auto r = run([&] { run_section6(mark, "Bob"); },
                 test_keys(c.answers) + "shot Space shot Space", 3000);
    ASSERT_TRUE(r.ended);
    // One more than the two shots the script asks for; the assertion stops the test before the
    // indexing below.
    ASSERT_EQ(r.shots.size(), 3u);
    const con::Snapshot& score = r.shots[0];
    EXPECT_EQ(score.text(5, 47, 9), "Well Bob,");
    EXPECT_EQ(score.text(6, 47, 27), std::string("you have scored") + c.scored + "out of a ");
    EXPECT_EQ(score.text(7, 47, 21), "possible total of 9 .");
    EXPECT_EQ(colours(score, 6, 47), "15/1");
    // The grade row is still blank here, since the grade appears only after the next Space.
    EXPECT_EQ(score.text(9, 47, 27), std::string(27, ' '));
    EXPECT_EQ(score.text(22, 6, 31), " │ Press spacebar to continue│ ");
    const con::Snapshot& graded = r.shots[1];
    EXPECT_EQ(graded.text(9, 47, 27), c.grade);
    EXPECT_EQ(colours(graded, 9, 47), "14/1");
    EXPECT_EQ(mark, SectionMark::Visited);
}

// The cases sit on both sides of each grade change: 8 against 7, and 6 against 5. For example,
// 132312311 differs from the right answers 232312312 in the first and last places, which gives 7.
INSTANTIATE_TEST_SUITE_P(
    Grades, Section6Grade,
    ::testing::Values(GradeCase{"all_nine", "232312312", " 9 ", "That is an excellent score."},
                      GradeCase{"eight", "232312311", " 8 ", "That is an excellent score."},
                      GradeCase{"seven", "132312311", " 7 ", "That's not a bad score.    "},
                      GradeCase{"six", "111312312", " 6 ", "That's not a bad score.    "},
                      GradeCase{"five", "111112312", " 5 ", "That,s rubbish actually.   "},
                      GradeCase{"none", "111221233", " 0 ", "That,s rubbish actually.   "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Section6, OpeningPages) {
    SectionMark mark = SectionMark::NotVisited;
    auto r = run([&] { run_section6(mark, "Bob"); }, "shot Space shot Space shot");
    const con::Snapshot& first = r.shots[0];
    EXPECT_EQ(first.text(4, 47, 25), "       SECTION 6         ");
    EXPECT_EQ(first.text(5, 47, 25), "        TEST             ");
    EXPECT_EQ(colours(first, 4, 54), "15/1");
    EXPECT_EQ(colours(first, 1, 1), "14/3");
    EXPECT_EQ(first.text(21, 6, 31), " │ Press spacebar to continue│ ");
    EXPECT_EQ(first.text(22, 6, 31), " │  Or M to go to the menu   │ ");
    const con::Snapshot& second = r.shots[1];
    EXPECT_EQ(second.text(4, 47, 25), "       SECTION 6         ");
    // Only the presence and colour of this text are checked, so its wording may change freely.
    for (int row = 7; row <= 10; ++row) {
        EXPECT_NE(second.text(row, 47, 27), std::string(27, ' ')) << row;
        EXPECT_EQ(colours(second, row, 47), "14/1") << row;
    }
    // Then the first tuning question.
    EXPECT_EQ(r.shots[2].text(21, 14, 28), "Type in your answer-1,2 or 3");
}

// M at either opening prompt leaves at once: visited, nothing asked.
TEST(Section6, MenuAtEitherOpeningPrompt) {
    // The first script leaves from page one in lower case, the second from page two in upper case.
    for (const char* keys : {"\"m\"", "Space \"M\""}) {
        // A fresh mark for each script, so that Visited must come from this run.
        SectionMark mark = SectionMark::NotVisited;
        auto r = run([&] { run_section6(mark, "Bob"); }, keys);
        EXPECT_TRUE(r.ended) << keys;
        EXPECT_EQ(mark, SectionMark::Visited) << keys;
        EXPECT_TRUE(r.tones.empty()) << keys;
    }
}
