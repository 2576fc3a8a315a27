#include "tallowmere/wave_scanner.h"

#include <gtest/gtest.h>

#include <vector>

#include "test_bytes.h"

namespace tallowmere {
namespace {

using testing_bytes::AsBytes;
using testing_bytes::Header;
using testing_bytes::Wave;

struct Found {
  std::uint64_t offset;
  std::uint64_t length;
  bool operator==(const Found&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Found& f) {
  return os << "{" << f.offset << ", " << f.length << "}";
}

struct ScanResult {
  std::vector<Found> waves;
  std::uint64_t last_examined = 0;
};

ScanResult Scan(const std::string& archive, std::uint64_t budget = 1 << 20) {
  WaveScanner scanner(AsBytes(archive));
  ScanResult result;
  while (!scanner.Done()) {
    if (auto wave = scanner.Next(budget))
      result.waves.push_back({wave->offset, wave->length});
  }
  result.last_examined = scanner.LastExamined();
  return result;
}

struct ScanCase {
  const char* name;
  std::string archive;
  std::vector<Found> waves;
  std::uint64_t last_examined;  // 1-based
};

class WaveScannerTest : public testing::TestWithParam<ScanCase> {};

TEST_P(WaveScannerTest, FindsWavesAndEndsWhereExpected) {
  for (std::uint64_t budget : {std::uint64_t{1} << 20, std::uint64_t{3}, std::uint64_t{1}}) {
    const ScanResult result = Scan(GetParam().archive, budget);
    EXPECT_EQ(result.waves, GetParam().waves) << "budget " << budget;
    EXPECT_EQ(result.last_examined, GetParam().last_examined) << "budget " << budget;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WaveScannerTest,
    testing::Values(
        // Position 1 is examined even when there is nothing after it.
        ScanCase{"Empty", "", {}, 1},
        ScanCase{"OneByte", "R", {}, 1},
        // The last byte is never examined.
        ScanCase{"NoWave", "abcdefgh", {}, 7},
        ScanCase{"WaveAtFirstByte", Wave(20) + "tail", {{0, 20}}, 23},
        // The wave's own last byte is examined once more: a header there is found.
        ScanCase{"HeaderOnLastByte", Wave(20).substr(0, 19) + Wave(16) + "zz",
                 {{0, 20}, {19, 16}}, 36},
        // A header further inside a wave is passed over.
        ScanCase{"NestedInsideWaveIsSkipped", Header(30) + Wave(16) + std::string(14, '.') + "xy",
                 {{0, 38}}, 43},
        ScanCase{"BackToBack", Wave(16) + Wave(16) + "..", {{0, 16}, {16, 16}}, 33},
        // Size 0: an 8-byte file; the scan goes on at its eighth byte.
        ScanCase{"SizeZero", Header(0) + "abcd", {{0, 8}}, 15},
        // Another form type is stepped over byte by byte: waves inside are found.
        ScanCase{"InsideAnotherForm", Header(40, "AVI ") + Wave(20) + std::string(16, '.'),
                 {{12, 20}}, 47},
        ScanCase{"LowerCaseIsNoHeader",
                 "riff" + Header(16).substr(4) + std::string(8, '.') + Header(16, "wave"), {}, 31},
        ScanCase{"HeaderInLastElevenBytesIsNoHeader", "...." + Header(4).substr(0, 11), {}, 14},
        ScanCase{"WaveEndingAtArchiveEnd", "ab" + Wave(14), {{2, 14}}, 3},
        // A size past the end gives the rest of the archive, and the scan goes on
        // right after its header instead of ending.
        ScanCase{"SizePastEndKeepsScanning", "." + Header(0xFFFFFFFF) + "." + Wave(16) + "..",
                 {{1, 31}, {14, 16}}, 31},
        ScanCase{"SizeOnePastEnd", Header(9) + "ab", {{0, 14}}, 13}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WaveScanner, BudgetLimitsThePositionsExamined) {
  const std::string archive = std::string(100, '.') + Wave(16) + "..";
  WaveScanner scanner(AsBytes(archive));
  EXPECT_FALSE(scanner.Next(40));
  EXPECT_EQ(scanner.LastExamined(), 40u);
  EXPECT_FALSE(scanner.Next(40));
  EXPECT_EQ(scanner.LastExamined(), 80u);
  const auto wave = scanner.Next(40);
  ASSERT_TRUE(wave);
  EXPECT_EQ(wave->offset, 100u);
  EXPECT_EQ(wave->size_field, 8u);
  EXPECT_FALSE(wave->runs_past_end);
  EXPECT_EQ(scanner.LastExamined(), 101u);
}

// The search tests whole blocks of positions at once: headers on either side of
// a block's edge, in a short last block, and among thousands of near-headers.
TEST(WaveScanner, FindsHeadersAtBlockEdgesAmongNearMisses) {
  for (std::size_t at : {std::size_t{0}, std::size_t{255}, std::size_t{256}, std::size_t{257},
                         std::size_t{511}, std::size_t{1000}}) {
    const std::string archive = std::string(at, 'R') + Wave(20) + std::string(300, 'R');
    const ScanResult result = Scan(archive);
    ASSERT_EQ(result.waves.size(), 1u) << at;
    EXPECT_EQ(result.waves[0], (Found{at, 20})) << at;
  }
  const std::string short_tail = std::string(600, 'x') + Wave(12) + "y";
  EXPECT_EQ(Scan(short_tail).waves, (std::vector<Found>{{600, 12}}));

  std::string riff, wavx;
  for (int i = 0; i < 1000; ++i) {
    riff += "RIFF";
    wavx += Header(4, "WAVX");
  }
  EXPECT_EQ(Scan(riff + Wave(16) + riff).waves, (std::vector<Found>{{4000, 16}}));
  EXPECT_EQ(Scan(wavx + Wave(16) + wavx).waves, (std::vector<Found>{{12000, 16}}));
}

TEST(WaveScanner, HugeBudgetDoesNotWrapTheWalkBackwards) {
  const std::string archive = ".." + Wave(16) + "..";
  WaveScanner scanner(AsBytes(archive));
  EXPECT_FALSE(scanner.Next(1));
  const auto wave = scanner.Next(UINT64_MAX);
  ASSERT_TRUE(wave);
  EXPECT_EQ(wave->offset, 2u);
  EXPECT_FALSE(scanner.Next(UINT64_MAX));
  EXPECT_TRUE(scanner.Done());
  EXPECT_EQ(scanner.LastExamined(), archive.size() - 1);
}

TEST(WaveScanner, DenseRiffWithoutWaveIsLinearAndFindsNothing) {
  std::string archive;
  for (int i = 0; i < 10000; ++i)
    archive += "RIFF";
  const ScanResult result = Scan(archive);
  EXPECT_TRUE(result.waves.empty());
  EXPECT_EQ(result.last_examined, archive.size() - 1);
}

}  // namespace
}  // namespace tallowmere
