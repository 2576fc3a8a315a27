/*
 * Runs ExtractWaves from start to end on archives held in memory and checks the console text, the
 * titles, the files left behind and the totals or failure returned. Extraction carries the fake
 * file system, clock and console, and each test arranges faults or window sizes on it before
 * calling Run. The first tests pin the exact output of a good run and an empty one, a table then
 * covers the failures, and the last test repeats one large archive through windows of several
 * sizes.
 */
#include "tallowmere/write/extract_waves.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "fakes.h"
#include "support/riff_bytes.h"
#include "tallowmere/failure/failure.h"
#include "tallowmere/text/lines.h"

namespace tallowmere {
namespace {

using test_support::RiffHeader;
using test_support::Wave;

// The archive's bytes and the wave prefix go to the inherited constructor. Run must come before
// totals or failure is read, and it fills just one of them.
struct Extraction : fakes::FakeRun {
  using FakeRun::FakeRun;
  ExtractionTotals totals;
  std::optional<Failure> failure;

  void Run() {
    // The names passed come from the run state, so the a.ras in the expected messages is the
    // archive path set there.
    Result<ExtractionTotals> result =
        ExtractWaves(run.archive_path, run.wave_prefix, files, clock, console);
    if (result)
      totals = *result;
    else
      failure = result.failure();
  }
};

// Sizes are shown in whole kilobytes: 1030 bytes read as 1 kb and 20 bytes as 0 kb, and the total
// of 1050 bytes as 1 kb. The bytes around the waves belong to no file.
TEST(ExtractWaves, WritesEachWaveAndReportsItThenTheSummary) {
  const std::string first = Wave(1030, 'a');
  const std::string second = Wave(20, 'b');
  Extraction run("junk" + first + "...." + second + "xx", "out/");
  run.Run();

  EXPECT_EQ(run.Output(),
            "Reading archive a.ras... Done, loaded 1 kb.\r\n"
            "Scanning (this may take up to 5 minutes depending to file size)...\r\n"
            "\r\n"
            "Writing wave file to out/wave1.wav... Done, 1 kb.\r\n"
            "Writing wave file to out/wave2.wav... Done, 0 kb.\r\n"
            "\r\n"
            "Total 2 files extracted. About 1 kb total size.\r\n"
            "\r\n");
  EXPECT_EQ(run.files.files["out/wave1.wav"], first);
  EXPECT_EQ(run.files.files["out/wave2.wav"], second);
  EXPECT_EQ(run.totals.wave_count, 2u);
  EXPECT_EQ(run.totals.total_bytes, 1050u);
  // Every wave is created knowing which file the archive is, so that it can
  // never be written over.
  EXPECT_EQ(run.files.identities_at_create,
            (std::vector<std::optional<FileIdentity>>{FileIdentity{1, 7}, FileIdentity{1, 7}}));
  // The title shows position 1, each header, and finally the last position examined.
  const std::size_t n = 4 + 1030 + 4 + 20 + 2;
  // Titles count positions from 1. The first header lies at offset 4 and shows as 5, the second at
  // 4 + 1030 + 4 = 1038 and shows as 1039. With n at 1060, the last title shows 1059.
  EXPECT_EQ(run.host.titles,
            (std::vector<std::string>{ProgressTitle(1, n), ProgressTitle(5, n),
                                      ProgressTitle(1039, n), ProgressTitle(n - 1, n)}));
}

// An empty archive is no failure: the scan finds nothing, the title still starts at position 1,
// and the archive remains the one file in the file system.
TEST(ExtractWaves, EmptyArchive) {
  Extraction run("", "");
  run.Run();
  EXPECT_EQ(run.Output(),
            "Reading archive a.ras... Done, loaded 0 kb.\r\n"
            "Scanning (this may take up to 5 minutes depending to file size)...\r\n\r\n\r\n"
            "Total 0 files extracted. About 0 kb total size.\r\n\r\n");
  EXPECT_EQ(run.host.titles.back(), "Quillfen - Searching [position 1 from 0]");
  EXPECT_EQ(run.files.files.size(), 1u);
}

// One way to fail: arrange plants the fault before the run, and the other fields say what must be
// seen afterwards.
struct FailureCase {
  const char* name;
  std::function<void(fakes::MemoryFileSystem&)> arrange;
  const char* kind;
  const char* message;
  const char* output_tail;
  std::size_t files_after;  // the archive included
};

class ExtractFailureTest : public testing::TestWithParam<FailureCase> {};

// The archive is two 16-byte waves and two loose bytes, so a fault can strike before, during or
// after the first wave.
TEST_P(ExtractFailureTest, EndsInItsFailureWithTheUnfinishedLineOnTheConsole) {
  Extraction run(Wave(16) + Wave(16) + "..", "out/");
  GetParam().arrange(run.files);
  run.Run();
  ASSERT_TRUE(run.failure) << "no failure met";
  EXPECT_EQ(KindName(run.failure->kind), GetParam().kind);
  EXPECT_EQ(MessageOf(*run.failure), GetParam().message);
  EXPECT_NE(run.failure->place, nullptr);
  const std::string output = run.Output();
  const std::string tail = GetParam().output_tail;
  // Taking the smaller of the two sizes keeps the subtraction from wrapping when the output is
  // shorter than the tail; the comparison then simply fails and prints both.
  EXPECT_EQ(output.substr(output.size() - std::min(output.size(), tail.size())), tail);
  EXPECT_EQ(run.files.files.size(), GetParam().files_after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExtractFailureTest,
    testing::Values(
        FailureCase{"Open",
                    [](fakes::MemoryFileSystem& f) { f.open_failure = FailureKind::kCannotOpen; },
                    "EFOpenError", "Cannot open file a.ras", "Reading archive a.ras... ", 1},
        FailureCase{"Memory",
                    [](fakes::MemoryFileSystem& f) { f.open_failure = FailureKind::kOutOfMemory; },
                    "EOutOfMemory", "Out of memory", "Reading archive a.ras... ", 1},
        FailureCase{"ReadWhole",
                    [](fakes::MemoryFileSystem& f) { f.open_failure = FailureKind::kReadFailed; },
                    "EReadError", "Stream read error", "Reading archive a.ras... ", 1},
        FailureCase{"ReadDuringScan",
                    [](fakes::MemoryFileSystem& f) {
                      f.arrange_archive = [](fakes::StringFile& a) { a.failing_read = 0; };
                    },
                    "EReadError", "Stream read error", "depending to file size)...\r\n\r\n", 1},
        // Another program shortens the archive: the message does not send the
        // user looking at the disk, during the scan or during a wave's copy.
        FailureCase{"CutShortDuringScan",
                    [](fakes::MemoryFileSystem& f) {
                      f.arrange_archive = [](fakes::StringFile& a) {
                        a.reads_before_cut = 0;
                        a.cut_to = 10;
                      };
                    },
                    "EReadError", "The archive was cut short by another program while in use",
                    "depending to file size)...\r\n\r\n", 1},
        // Cut inside the first wave, past its header: however the archive
        // is read ahead, the scan finds the wave and its copy meets the end.
        FailureCase{"CutShortDuringCopy",
                    [](fakes::MemoryFileSystem& f) {
                      f.arrange_archive = [](fakes::StringFile& a) {
                        a.reads_before_cut = 0;
                        a.cut_to = 14;
                      };
                    },
                    "EReadError", "The archive was cut short by another program while in use",
                    "\r\n\r\nWriting wave file to out/wave1.wav... ", 2},
        FailureCase{"Create",
                    [](fakes::MemoryFileSystem& f) { f.fail_create_at = "out/wave2.wav"; },
                    "EFCreateError", "Cannot create file out/wave2.wav",
                    "Done, 0 kb.\r\nWriting wave file to out/wave2.wav... ", 2},
        FailureCase{"Write", [](fakes::MemoryFileSystem& f) { f.write_limit = 10; }, "EWriteError",
                    "Stream write error", "Writing wave file to out/wave1.wav... ", 2}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tallowmere

namespace tallowmere {
namespace {

// Archives far larger than the window: waves that span many windows, headers
// across window edges, and a cut header whose copy moves the window to the
// end, after which the scan steps back for the waves behind it.
TEST(ExtractWaves, SameWavesThroughAnyWindow) {
  // The header claiming 100000 bytes promises far more than the archive still holds, so its wave
  // can only run to the archive's end.
  std::string archive = std::string(4090, 'x') + Wave(9000, 'R') + "ab" + Wave(20) +
                        std::string(70, 'R') + RiffHeader(100000) + Wave(16) + "..";
  // Pairs of offset and length. The third wave starts at 4090 + 9000 + 2 + 20 + 70 = 13182 and is
  // cut to the 30 bytes left: 12 of header, 16 of the next wave and 2 loose. The fourth starts at
  // 13194, inside the third, so its bytes are written twice.
  const std::vector<std::pair<std::size_t, std::size_t>> expected = {
      {4090, 9000}, {13092, 20}, {13182, 30}, {13194, 16}};
  // The windows run from the 12 bytes of a bare header up to one that holds the whole archive.
  for (std::size_t window :
       {std::size_t{12}, std::size_t{13}, std::size_t{100}, std::size_t{4096}, archive.size()}) {
    Extraction run(archive, "");
    run.files.longest_read = window;
    run.Run();
    // Stops the test on a wrong count, since the loop below looks files up by wave number.
    ASSERT_EQ(run.totals.wave_count, expected.size()) << "window " << window;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(run.files.files["wave" + std::to_string(i + 1) + ".wav"],
                archive.substr(expected[i].first, expected[i].second))
          << "window " << window << ", wave " << i + 1;
    }
  }
}

}  // namespace
}  // namespace tallowmere
