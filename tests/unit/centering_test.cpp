#include "_console/centering.h"

#include <gtest/gtest.h>

namespace console {
namespace {

struct CenterCase {
  std::int16_t width;
  std::size_t length;
  std::int16_t column;
};

class CenterColumnTest : public testing::TestWithParam<CenterCase> {};

TEST_P(CenterColumnTest, HalvesTheDifferenceTowardZero) {
  EXPECT_EQ(CenterColumn(GetParam().width, GetParam().length), GetParam().column);
}

INSTANTIATE_TEST_SUITE_P(Cases, CenterColumnTest,
                         testing::Values(CenterCase{80, 21, 29}, CenterCase{80, 54, 13},
                                         CenterCase{80, 81, 0}, CenterCase{80, 79, 0},
                                         CenterCase{80, 82, -1}, CenterCase{80, 83, -1},
                                         CenterCase{80, 0, 40}, CenterCase{81, 0, 40},
                                         CenterCase{0, 10, -5},
                                         CenterCase{80, 200000, INT16_MIN}));

}  // namespace
}  // namespace console
