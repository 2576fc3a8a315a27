#include "tallowmere/scan/wave_scanner.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/riff_bytes.h"

namespace tallowmere {
namespace {

using test_support::AsBytes;
using test_support::RiffHeader;
using test_support::Wave;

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

constexpr std::size_t kWholeArchive = SIZE_MAX;

// The archive's bytes from `offset` on, `window` of them at the most: what the
// tool's archive reader hands the scanner.
std::span<const std::byte> WindowAt(const std::string& archive, std::uint64_t offset,
                                    std::size_t window) {
  const std::span<const std::byte> rest = AsBytes(archive).subspan(offset);
  return rest.first(std::min(rest.size(), window));
}

ScanResult Scan(const std::string& archive, std::uint64_t budget = 1 << 20,
                std::size_t window = kWholeArchive) {
  WaveScanner scanner(archive.size());
  ScanResult result;
  while (!scanner.Done()) {
    if (auto wave = scanner.Next(WindowAt(archive, scanner.NextOffset(), window), budget))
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

// Every case through windows from the whole archive down to a header's length,
// so that headers fall on every side of a window's edge.
TEST_P(WaveScannerTest, FindsWavesAndEndsWhereExpected) {
  for (std::uint64_t budget : {std::uint64_t{1} << 20, std::uint64_t{3}, std::uint64_t{1}}) {
    for (std::size_t window :
         {kWholeArchive, std::size_t{12}, std::size_t{13}, std::size_t{17}, std::size_t{32}}) {
      const ScanResult result = Scan(GetParam().archive, budget, window);
      EXPECT_EQ(result.waves, GetParam().waves) << "budget " << budget << ", window " << window;
      EXPECT_EQ(result.last_examined, GetParam().last_examined)
          << "budget " << budget << ", window " << window;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WaveScannerTest,
    testing::Values(
        // Position 1 is examined even when there is nothing after it.
        ScanCase{"Empty", "", {}, 1}, ScanCase{"OneByte", "R", {}, 1},
        // The last byte is never examined.
        ScanCase{"NoWave", "abcdefgh", {}, 7},
        ScanCase{"WaveAtFirstByte", Wave(20) + "tail", {{0, 20}}, 23},
        // The wave's own last byte is examined once more: a header there is found.
        ScanCase{
            "HeaderOnLastByte", Wave(20).substr(0, 19) + Wave(16) + "zz", {{0, 20}, {19, 16}}, 36},
        // A header further inside a wave is passed over.
        ScanCase{"NestedInsideWaveIsSkipped",
                 RiffHeader(30) + Wave(16) + std::string(14, '.') + "xy",
                 {{0, 38}},
                 43},
        ScanCase{"BackToBack", Wave(16) + Wave(16) + "..", {{0, 16}, {16, 16}}, 33},
        // Size 0: an 8-byte file; the scan goes on at its eighth byte.
        ScanCase{"SizeZero", RiffHeader(0) + "abcd", {{0, 8}}, 15},
        // Another form type is stepped over byte by byte: waves inside are found.
        ScanCase{"InsideAnotherForm",
                 RiffHeader(40, "AVI ") + Wave(20) + std::string(16, '.'),
                 {{12, 20}},
                 47},
        ScanCase{"LowerCaseIsNoHeader",
                 "riff" + RiffHeader(16).substr(4) + std::string(8, '.') + RiffHeader(16, "wave"),
                 {},
                 31},
        ScanCase{"HeaderInLastElevenBytesIsNoHeader", "...." + RiffHeader(4).substr(0, 11), {}, 14},
        ScanCase{"WaveEndingAtArchiveEnd", "ab" + Wave(14), {{2, 14}}, 3},
        // A size past the end gives the rest of the archive, and the scan goes on
        // right after its header instead of ending.
        ScanCase{"SizePastEndKeepsScanning",
                 "." + RiffHeader(0xFFFFFFFF) + "." + Wave(16) + "..",
                 {{1, 31}, {14, 16}},
                 31},
        ScanCase{"SizeOnePastEnd", RiffHeader(9) + "ab", {{0, 14}}, 13}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WaveScanner, BudgetLimitsThePositionsExamined) {
  const std::string archive = std::string(100, '.') + Wave(16) + "..";
  WaveScanner scanner(archive.size());
  EXPECT_FALSE(scanner.Next(AsBytes(archive), 40));
  EXPECT_EQ(scanner.LastExamined(), 40u);
  EXPECT_FALSE(scanner.Next(WindowAt(archive, scanner.NextOffset(), kWholeArchive), 40));
  EXPECT_EQ(scanner.LastExamined(), 80u);
  const auto wave = scanner.Next(WindowAt(archive, scanner.NextOffset(), kWholeArchive), 40);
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
    for (std::size_t window : {kWholeArchive, std::size_t{300}, std::size_t{270}}) {
      const ScanResult result = Scan(archive, 1 << 20, window);
      ASSERT_EQ(result.waves.size(), 1u) << at << ", window " << window;
      EXPECT_EQ(result.waves[0], (Found{at, 20})) << at << ", window " << window;
    }
  }
  const std::string short_tail = std::string(600, 'x') + Wave(12) + "y";
  EXPECT_EQ(Scan(short_tail).waves, (std::vector<Found>{{600, 12}}));

  std::string riff, wavx;
  for (int i = 0; i < 1000; ++i) {
    riff += "RIFF";
    wavx += RiffHeader(4, "WAVX");
  }
  EXPECT_EQ(Scan(riff + Wave(16) + riff).waves, (std::vector<Found>{{4000, 16}}));
  EXPECT_EQ(Scan(wavx + Wave(16) + wavx).waves, (std::vector<Found>{{12000, 16}}));
}

TEST(WaveScanner, HugeBudgetDoesNotWrapTheWalkBackwards) {
  const std::string archive = ".." + Wave(16) + "..";
  WaveScanner scanner(archive.size());
  EXPECT_FALSE(scanner.Next(AsBytes(archive), 1));
  const auto wave =
      scanner.Next(WindowAt(archive, scanner.NextOffset(), kWholeArchive), UINT64_MAX);
  ASSERT_TRUE(wave);
  EXPECT_EQ(wave->offset, 2u);
  EXPECT_FALSE(scanner.Next(WindowAt(archive, scanner.NextOffset(), kWholeArchive), UINT64_MAX));
  EXPECT_TRUE(scanner.Done());
  EXPECT_EQ(scanner.LastExamined(), archive.size() - 1);
}

// A window settles only the positions where a whole header fits in it; the
// next one starts at the first it left, so a header across the edge is found.
TEST(WaveScanner, LeavesAHeaderAcrossTheWindowEdgeForTheNextWindow) {
  const std::string archive = std::string(20, '.') + Wave(16) + "..";
  WaveScanner scanner(archive.size());
  EXPECT_FALSE(scanner.Next(WindowAt(archive, 0, 25), 1000));
  EXPECT_EQ(scanner.NextOffset(), 14u);
  EXPECT_EQ(scanner.LastExamined(), 14u);
  const auto wave = scanner.Next(WindowAt(archive, scanner.NextOffset(), 25), 1000);
  ASSERT_TRUE(wave);
  EXPECT_EQ(wave->offset, 20u);
  EXPECT_EQ(wave->length, 16u);
}

// A wave far longer than the window: the scan jumps past its inside without
// being handed it; a header cut by the archive's end sends the scan back to the
// position right after it.
TEST(WaveScanner, JumpsOverLongWavesAndStepsBackAfterACutOne) {
  const std::string long_wave = Wave(5000, 'R');
  const std::string archive = "ab" + long_wave + RiffHeader(9000) + Wave(16) + "..";
  const ScanResult result = Scan(archive, 1 << 20, 24);
  EXPECT_EQ(result.waves, (std::vector<Found>{{2, 5000}, {5002, 30}, {5014, 16}}));
  EXPECT_EQ(result.last_examined, archive.size() - 1);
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
