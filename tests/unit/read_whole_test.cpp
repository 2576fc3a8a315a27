#include "tallowmere/archive/read_whole.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

namespace tallowmere {
namespace {

constexpr std::uint64_t kStep = kReadWholeStep;
constexpr std::uint64_t kNoBudget = std::numeric_limits<std::uint64_t>::max();

std::byte ByteAt(std::uint64_t position) {
  return static_cast<std::byte>(position * 7 % 251);
}

// A source of `size` numbered bytes (endless when not given), read as a pipe
// is: each read fills what it is given unless the source ends. It records the
// size of the buffer behind each read.
class NumberedSource {
 public:
  explicit NumberedSource(std::uint64_t size = kNoBudget, std::uint64_t fail_at = kNoBudget)
      : size_(size), fail_at_(fail_at) {}

  ReadNext Reader() {
    return [this](std::span<std::byte> into) {
      buffers.push_back(position_ + into.size());
      if (position_ + into.size() > fail_at_)
        return SourceRead{0, 5};
      const std::uint64_t n = std::min<std::uint64_t>(into.size(), size_ - position_);
      for (std::uint64_t i = 0; i < n; ++i)
        into[i] = ByteAt(position_ + i);
      position_ += n;
      return SourceRead{static_cast<std::size_t>(n), 0};
    };
  }

  // The capacity of the buffer at each read: what it held before, and the
  // room it is given.
  std::vector<std::uint64_t> buffers;

 private:
  std::uint64_t size_;
  std::uint64_t fail_at_;
  std::uint64_t position_ = 0;  // what the reader has held so far
};

struct SizeCase {
  const char* name;
  std::uint64_t size;
};

class ReadWholeSizeTest : public testing::TestWithParam<SizeCase> {};

// A finite source is held byte for byte, whether it ends inside a buffer or
// exactly at its end.
TEST_P(ReadWholeSizeTest, HoldsEveryByteOfTheSource) {
  NumberedSource source(GetParam().size);
  Result<std::vector<std::byte>> whole = ReadWhole(source.Reader(), kNoBudget);
  ASSERT_TRUE(whole);
  ASSERT_EQ(whole->size(), GetParam().size);
  for (std::uint64_t i = 0; i < GetParam().size; ++i)
    ASSERT_EQ((*whole)[i], ByteAt(i)) << "byte " << i;
}

INSTANTIATE_TEST_SUITE_P(Sizes, ReadWholeSizeTest,
                         testing::Values(SizeCase{"Empty", 0}, SizeCase{"OneByte", 1},
                                         SizeCase{"JustBelowAStep", kStep - 1},
                                         SizeCase{"OneStep", kStep},
                                         SizeCase{"OneStepAndAByte", kStep + 1},
                                         SizeCase{"EndsWhereABufferEnds", 4 * kStep},
                                         SizeCase{"SeveralBuffers", 5 * kStep + 17}),
                         [](const auto& info) { return std::string(info.param.name); });

// An endless source (a pipe that is never closed, a device of zeros) ends in
// kOutOfMemory once the budget is spent, and the old and the new buffer,
// both held while the bytes move, never pass it together.
TEST(ReadWhole, AnEndlessSourceEndsOutOfMemoryWithinTheBudget) {
  for (const std::uint64_t budget : {kStep, 3 * kStep, 10 * kStep + 12345, 64 * kStep}) {
    NumberedSource endless;
    Result<std::vector<std::byte>> whole = ReadWhole(endless.Reader(), budget);
    ASSERT_FALSE(whole) << budget;
    EXPECT_EQ(whole.failure().kind, FailureKind::kOutOfMemory) << budget;
    ASSERT_FALSE(endless.buffers.empty()) << budget;
    EXPECT_LE(endless.buffers.front(), budget);
    for (std::size_t i = 1; i < endless.buffers.size(); ++i)
      EXPECT_LE(endless.buffers[i - 1] + endless.buffers[i], budget) << budget << ", read " << i;
  }
}

// A source that fits the budget is read whole even when the next doubling
// would not.
TEST(ReadWhole, ASourceThatFitsTheBudgetIsReadWhole) {
  NumberedSource source(5 * kStep);
  Result<std::vector<std::byte>> whole = ReadWhole(source.Reader(), 11 * kStep);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->size(), 5 * kStep);
}

TEST(ReadWhole, AFailedReadFailsTheWholeRead) {
  NumberedSource failing(10 * kStep, 2 * kStep + 3);
  Result<std::vector<std::byte>> whole = ReadWhole(failing.Reader(), kNoBudget);
  ASSERT_FALSE(whole);
  EXPECT_EQ(whole.failure().kind, FailureKind::kReadFailed);
  EXPECT_EQ(whole.failure().error, 5);
}

struct CapacityCase {
  const char* name;
  std::uint64_t capacity;
  std::uint64_t budget;
  std::uint64_t next;
};

class NextCapacityTest : public testing::TestWithParam<CapacityCase> {};

TEST_P(NextCapacityTest, DoublesWithinTheBudget) {
  EXPECT_EQ(NextCapacity(GetParam().capacity, GetParam().budget), GetParam().next);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NextCapacityTest,
    testing::Values(CapacityCase{"FirstBufferIsOneStep", 0, kNoBudget, kStep},
                    CapacityCase{"ThenTwiceAsMuch", 4 * kStep, kNoBudget, 8 * kStep},
                    CapacityCase{"CutSoBothFitTheBudget", 4 * kStep, 10 * kStep, 6 * kStep},
                    CapacityCase{"NotEvenOneMoreStep", 4 * kStep, 9 * kStep - 1, 0},
                    CapacityCase{"BudgetSpent", 4 * kStep, 4 * kStep, 0},
                    CapacityCase{"BudgetBelowTheFirstStep", 0, kStep - 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tallowmere
