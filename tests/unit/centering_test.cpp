/*
 * Runs CenterColumn over a table of widths and text lengths and compares each start column with
 * the expected one.
 */
#include "_console/centering.h"

#include <gtest/gtest.h>

namespace console {
namespace {

struct CenterCase {
  const char* name;
  std::int16_t width;
  std::size_t length;
  std::int16_t column;
};

class CenterColumnTest : public testing::TestWithParam<CenterCase> {};

TEST_P(CenterColumnTest, HalvesTheDifferenceTowardZero) {
  EXPECT_EQ(CenterColumn(GetParam().width, GetParam().length), GetParam().column);
}

// The column is (width - length) / 2 cut toward zero: (80 - 21) / 2 gives 29, and (80 - 83) / 2
// gives -1, not -2. For 200000 characters the quotient is -99960, which 16 bits cannot hold, so
// the expected column stops at INT16_MIN instead of wrapping round.
INSTANTIATE_TEST_SUITE_P(Cases, CenterColumnTest,
                         testing::Values(CenterCase{"BannerLine", 80, 21, 29},
                                         CenterCase{"MailtoLine", 80, 54, 13},
                                         CenterCase{"OneWiderThanTheBuffer", 80, 81, 0},
                                         CenterCase{"OneNarrowerThanTheBuffer", 80, 79, 0},
                                         CenterCase{"TwoWiderThanTheBuffer", 80, 82, -1},
                                         CenterCase{"ThreeWiderThanTheBuffer", 80, 83, -1},
                                         CenterCase{"EmptyOnAnEvenWidth", 80, 0, 40},
                                         CenterCase{"EmptyOnAnOddWidth", 81, 0, 40},
                                         CenterCase{"UnknownWidth", 0, 10, -5},
                                         CenterCase{"AbsurdlyLongText", 80, 200000, INT16_MIN}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace console
