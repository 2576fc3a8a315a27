/*
 * Checks the wave numbers a user can write as text, such as 3,7-12, from parsing to membership to
 * what an archive lacks. ParseWaveSet yields either a set or an error, so the tests first settle
 * which alternative they hold and then look inside it. Accepted texts are probed with numbers
 * inside and just outside their ranges, refused ones by their reason. The last group cuts a parsed
 * set at an archive's wave count and compares the remainder as text.
 */
#include "tallowmere/scan/wave_set.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace tallowmere {
namespace {

struct SetCase {
  // Becomes part of the test's name, so it must be unique in its list and free of blanks and
  // punctuation.
  const char* name;
  const char* text;
  std::vector<std::uint64_t> in;
  std::vector<std::uint64_t> out;
};

// GoogleTest finds this by argument-dependent lookup and prints the case by name instead of
// dumping its bytes.
void PrintTo(const SetCase& c, std::ostream* os) {
  *os << c.name;
}

class WaveSetTest : public testing::TestWithParam<SetCase> {};

TEST_P(WaveSetTest, HoldsExactlyTheNumbersWritten) {
  const auto parsed = ParseWaveSet(GetParam().text);
  // An assertion that ends the test here, since std::get on the other alternative would throw.
  ASSERT_TRUE(std::holds_alternative<WaveSet>(parsed));
  const WaveSet& set = std::get<WaveSet>(parsed);
  EXPECT_FALSE(set.IsAll());
  for (const std::uint64_t number : GetParam().in)
    EXPECT_TRUE(set.Contains(number)) << number;
  for (const std::uint64_t number : GetParam().out)
    EXPECT_FALSE(set.Contains(number)) << number;
}

// The overlapping case, 10-20,1-3,15-25,2, covers 1-3 and 10-25, so 4, 9 and 26 lie just outside.
// The largest number is 2^64 - 1, the top of the 64-bit type.
INSTANTIATE_TEST_SUITE_P(
    Cases, WaveSetTest,
    testing::Values(SetCase{"OneNumber", "3", {3}, {1, 2, 4}},
                    SetCase{"NumbersAndRange", "3,7-12", {3, 7, 9, 12}, {1, 4, 6, 13}},
                    SetCase{"RangeOfOne", "5-5", {5}, {4, 6}},
                    SetCase{
                        "OverlappingOutOfOrder", "10-20,1-3,15-25,2", {1, 3, 10, 25}, {4, 9, 26}},
                    SetCase{"Adjacent", "1-2,3-4", {1, 2, 3, 4}, {5}},
                    SetCase{"LargestNumber",
                            "18446744073709551615",
                            {18446744073709551615u},
                            {18446744073709551614u}}),
    [](const auto& info) { return std::string(info.param.name); });

struct ErrorCase {
  const char* name;
  const char* text;
  WaveSetError error;
};

void PrintTo(const ErrorCase& c, std::ostream* os) {
  *os << c.name;
}

class WaveSetErrorTest : public testing::TestWithParam<ErrorCase> {};

TEST_P(WaveSetErrorTest, IsRefusedWithItsReason) {
  const auto parsed = ParseWaveSet(GetParam().text);
  ASSERT_TRUE(std::holds_alternative<WaveSetError>(parsed));
  EXPECT_EQ(std::get<WaveSetError>(parsed), GetParam().error);
}

// Commas alone count as empty, but a stray comma beside a number is malformed.
// 18446744073709551616 is 2^64, one more than fits. One backwards range refuses the whole text,
// even after a good number.
INSTANTIATE_TEST_SUITE_P(
    Cases, WaveSetErrorTest,
    testing::Values(ErrorCase{"Empty", "", WaveSetError::kEmpty},
                    ErrorCase{"OnlyCommas", ",,", WaveSetError::kEmpty},
                    ErrorCase{"Zero", "0", WaveSetError::kMalformed},
                    ErrorCase{"RangeFromZero", "0-3", WaveSetError::kMalformed},
                    ErrorCase{"TrailingComma", "3,", WaveSetError::kMalformed},
                    ErrorCase{"DoubleComma", "3,,4", WaveSetError::kMalformed},
                    ErrorCase{"Letters", "three", WaveSetError::kMalformed},
                    ErrorCase{"Blank", "3, 4", WaveSetError::kMalformed},
                    ErrorCase{"OpenRange", "3-", WaveSetError::kMalformed},
                    ErrorCase{"Negative", "-3", WaveSetError::kMalformed},
                    ErrorCase{"TwoDashes", "3-4-5", WaveSetError::kMalformed},
                    ErrorCase{"PastSixtyFourBits", "18446744073709551616",
                              WaveSetError::kMalformed},
                    ErrorCase{"Backwards", "12-7", WaveSetError::kBackwards},
                    ErrorCase{"BackwardsAfterGood", "1,9-8", WaveSetError::kBackwards}),
    [](const auto& info) { return std::string(info.param.name); });

// A set built without parsing stands for all waves, so nothing is above 0 here, whereas the parsed
// 2,1 leaves 1-2 above 0.
TEST(WaveSet, TheDefaultHoldsEveryWave) {
  const WaveSet all;
  EXPECT_TRUE(all.IsAll());
  EXPECT_TRUE(all.Contains(1));
  EXPECT_TRUE(all.Contains(1000000));
  // Whatever the archive holds, every wave names none that it lacks.
  EXPECT_TRUE(all.Above(0).IsEmpty());
}

// The numbers of a set that an archive of `count` waves lacks, as the run
// names them.
struct AboveCase {
  const char* name;
  const char* text;
  std::uint64_t count;
  const char* above;
};

void PrintTo(const AboveCase& c, std::ostream* os) {
  *os << c.name;
}

class WaveSetAboveTest : public testing::TestWithParam<AboveCase> {};

TEST_P(WaveSetAboveTest, NamesTheNumbersPastTheCount) {
  const WaveSet above = std::get<WaveSet>(ParseWaveSet(GetParam().text)).Above(GetParam().count);
  EXPECT_EQ(above.Text(), GetParam().above);
  // Wrapped in a string_view to test the characters rather than the pointer; IsEmpty must agree
  // with the text.
  EXPECT_EQ(above.IsEmpty(), std::string_view(GetParam().above).empty());
}

// With 15 waves, 3,14-20,99 loses 3, has 14-20 cut to 16-20 and keeps 99. Ranges that touch come
// out joined and in order: 12-13,10-11,14 above 5 reads 10-14.
INSTANTIATE_TEST_SUITE_P(
    Cases, WaveSetAboveTest,
    testing::Values(AboveCase{"AllPast", "16-20", 15, "16-20"},
                    AboveCase{"RangeAcrossTheEnd", "3,14-20,99", 15, "16-20,99"},
                    AboveCase{"OnePast", "1-16", 15, "16"}, AboveCase{"NonePast", "1-15,7", 15, ""},
                    AboveCase{"MergedWhereTheyMeet", "12-13,10-11,14", 5, "10-14"},
                    AboveCase{"EmptyArchive", "2,1", 0, "1-2"},
                    AboveCase{"LargestNumber", "18446744073709551615", 15, "18446744073709551615"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tallowmere
