/*
 * Checks ParseNumber against a table of texts and expected 64-bit values, one parameterised test
 * per case.
 */
#include "settings/parse_number.h"

#include <gtest/gtest.h>

#include "texts/cp1251.h"

namespace lumiglow {
namespace {

struct NumberCase {
  std::string text;
  int64_t expected;
};

class ParseNumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(ParseNumberTest, FollowsTheNumberRule) {
  EXPECT_EQ(ParseNumber(GetParam().text), GetParam().expected) << GetParam().text;
}

// The cases show that leading blanks and tabs are skipped, that a sign must touch its digits, that
// $ reads hexadecimal and % reads binary, and that parsing stops at the first unfit character,
// giving 0 when no digit came.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseNumberTest,
    ::testing::Values(NumberCase{"12abc", 12}, NumberCase{"$1F", 31}, NumberCase{"$1f", 31},
                      NumberCase{"%101", 5}, NumberCase{" -7", -7}, NumberCase{"+8", 8},
                      NumberCase{"", 0}, NumberCase{Cp1251FromUtf8("Нет"), 0}, NumberCase{"-", 0},
                      NumberCase{"$", 0}, NumberCase{"%12", 1}, NumberCase{"  42  ", 42},
                      NumberCase{"\t5", 5}, NumberCase{" \t-3", -3}, NumberCase{"-\t3", 0},
                      NumberCase{"9223372036854775807", INT64_MAX}));

}  // namespace
}  // namespace lumiglow
