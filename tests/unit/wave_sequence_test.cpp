#include "tallowmere/write/wave_sequence.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "extraction_outcome.h"
#include "fakes.h"
#include "support/riff_bytes.h"
#include "tallowmere/failure/failure.h"
#include "tallowmere/write/extract_waves.h"

namespace tallowmere {
namespace {

using test_support::Wave;

using fakes::ExtractionOutcome;

// A point where the run is made to fail: the file system and standard output
// as the test sets them up.
using Arrange = fakes::ArrangeRun;

// Four waves of several windows each among junk, one of them right after
// another.
const std::string kArchive = "junk" + Wave(60, 'a') + "xy" + Wave(130, 'b') + Wave(48, 'c') +
                             "RIFF" + std::string(9, 'z') + Wave(90, 'd') + "..";
constexpr std::size_t kWaveCount = 4;
constexpr std::size_t kWaveBytes = 60 + 130 + 48 + 90;
constexpr std::size_t kWindow = 24;

// How a run writes its waves, and whether the file system has files without a
// name for the waves written ahead.
struct Mode {
  WaveWriting writing;
  bool unnamed_files = true;
};

std::ostream& operator<<(std::ostream& out, const Mode& mode) {
  return out << mode.writing.waves_in_flight << " in flight, " << mode.writing.in_place_bytes
             << " bytes in place, " << mode.writing.waves_found_ahead << " found ahead"
             << (mode.unnamed_files ? "" : ", no unnamed files");
}

ExtractionOutcome RunWith(const Mode& mode, const Arrange& arrange) {
  // The title is offered every 16 positions, so that its looks at the clock
  // fall between the waves and inside the windows.
  return fakes::RecordExtraction(
      kArchive, kWindow, mode.writing, 16,
      [&](fakes::MemoryFileSystem& files, fakes::RecordingOutput& output) {
        files.unnamed_files = mode.unnamed_files;
        // Every write of a wave takes a moment, so that waves written at once
        // overlap rather than follow one another.
        files.write_pause = std::chrono::microseconds(20);
        arrange(files, output);
      });
}

std::string WaveName(std::size_t number) {
  return "out/wave" + std::to_string(number) + ".wav";
}

struct Sweep {
  const char* name;
  // Every point of this kind of failure.
  std::function<std::vector<Arrange>()> points;
  // The failure the sweep must meet at some point, so that it tests something.
  const char* met;
};

std::vector<Arrange> Each(std::size_t from, std::size_t to,
                          std::function<void(std::size_t, fakes::MemoryFileSystem&)> set) {
  std::vector<Arrange> points;
  for (std::size_t i = from; i <= to; ++i)
    points.push_back([i, set](fakes::MemoryFileSystem& f, fakes::RecordingOutput&) { set(i, f); });
  return points;
}

class WavesAtOnceTest : public testing::TestWithParam<Sweep> {};

// Waves written at once show and leave exactly what one thing at a time shows
// and leaves, whatever fails and wherever, with a name that exists among them
// or not.
TEST_P(WavesAtOnceTest, ShowAndLeaveWhatOneAtATimeDoes) {
  bool met = false;
  for (const bool name_taken : {false, true}) {
    const std::vector<Arrange> points = GetParam().points();
    for (std::size_t point = 0; point < points.size(); ++point) {
      const Arrange arrange = [&](fakes::MemoryFileSystem& f, fakes::RecordingOutput& o) {
        if (name_taken)
          f.files[WaveName(2)] = "an older wave2";
        points[point](f, o);
      };
      const ExtractionOutcome one_at_a_time = RunWith({{1, 0}}, arrange);
      met = met || one_at_a_time.failure.starts_with(GetParam().met);
      // Two and three in flight, with the scan finding no more waves than
      // that or going on further; two with the short waves (48 and 60 bytes)
      // written by the scan's thread at their turn; two where no
      // file without a name can be had.
      for (const Mode mode : {Mode{{2, 0, 2}}, Mode{{2, 0, 4}}, Mode{{3, 0, 8}}, Mode{{2, 64}},
                              Mode{{2, 0, 4}, false}}) {
        ASSERT_EQ(RunWith(mode, arrange), one_at_a_time)
            << "point " << point << ", " << mode << (name_taken ? ", wave2's name taken" : "");
      }
    }
  }
  EXPECT_TRUE(met) << "no point met " << GetParam().met;
}

// Counts the threads it starts.
class CountedThreads : public ThreadStarter {
 public:
  std::thread Start(std::function<void()> work) override {
    ++started;
    return std::thread(std::move(work));
  }
  unsigned started = 0;
};

struct ShortWaves {
  const char* name;
  std::string archive;
  std::uint64_t in_place_bytes;
  // The waves written one at a time, at their names.
  std::vector<std::string> at_name;
  // The prefetch thread's and the writers'.
  unsigned threads;
  bool unnamed_files = true;
};

void PrintTo(const ShortWaves& waves, std::ostream* out) {
  *out << waves.name;
}

class ShortWavesTest : public testing::TestWithParam<ShortWaves> {};

// A short wave is written at its turn, at its name, never ahead, wherever it
// lies among longer ones; the writers' threads start with the first wave
// handed to them, so that a run that hands none (only short waves, or no file
// without a name to be had) starts none.
TEST_P(ShortWavesTest, AreWrittenAtTheirTurnAndStartNoWriter) {
  fakes::FakeRun run(GetParam().archive, "out/");
  run.files.directories.insert("out");
  run.files.unnamed_files = GetParam().unnamed_files;
  CountedThreads threads;
  WaveWriting writing;
  writing.in_place_bytes = GetParam().in_place_bytes;
  writing.threads = &threads;
  Result<ExtractionTotals> totals = ExtractWaves(run.run.archive_path, run.run.wave_prefix,
                                                 run.files, run.clock, run.console, writing);
  ASSERT_TRUE(totals);
  EXPECT_EQ(run.files.created_at_name, GetParam().at_name);
  EXPECT_EQ(threads.started, GetParam().threads);
  EXPECT_EQ(run.files.files["out/wave2.wav"], Wave(130, 'b'));
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, ShortWavesTest,
    testing::Values(
        ShortWaves{"NoneShort", kArchive, 0, {}, 3},
        ShortWaves{"TheSixtyAndFortyEightByteOnes", kArchive, 64, {WaveName(1), WaveName(3)}, 3},
        ShortWaves{
            "AllShort", kArchive, 200, {WaveName(1), WaveName(2), WaveName(3), WaveName(4)}, 1},
        ShortWaves{"NoFileWithoutAName",
                   kArchive,
                   0,
                   {WaveName(1), WaveName(2), WaveName(3), WaveName(4)},
                   1,
                   false},
        ShortWaves{"OnlyShortOnesAfterALongOne",
                   "x" + Wave(130, 'a') + Wave(130, 'b') + Wave(20, 'c'),
                   64,
                   {WaveName(3)},
                   3}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    EveryPoint, WavesAtOnceTest,
    testing::Values(
        Sweep{"Nothing", [] { return Each(0, 0, [](std::size_t, auto&) {}); }, ""},
        Sweep{"Create",
              [] {
                return Each(1, kWaveCount,
                            [](std::size_t i, auto& f) { f.fail_create_at = WaveName(i); });
              },
              "EFCreateError"},
        Sweep{"OutOfMemoryAtEachCreate",
              [] {
                return Each(1, kWaveCount,
                            [](std::size_t i, auto& f) { f.out_of_memory_at = WaveName(i); });
              },
              "bad_alloc"},
        Sweep{"EachWrite",
              [] {
                std::vector<Arrange> points;
                for (std::size_t wave = 1; wave <= kWaveCount; ++wave) {
                  for (const Arrange& point :
                       Each(0, 130 / kWindow + 1,
                            [wave](std::size_t k, auto&f) { f.failing_write[WaveName(wave)] = k; }))
                    points.push_back(point);
                }
                return points;
              },
              "EWriteError"},
        Sweep{"EachRead",
              [] {
                return Each(0, kArchive.size(), [](std::size_t b, auto& f) {
                  f.arrange_archive = [b](fakes::StringFile& a) { a.failing_byte = b; };
                });
              },
              "EReadError: Stream read error"},
        Sweep{"CutAtEachByte",
              [] {
                return Each(0, kArchive.size(), [](std::size_t c, auto& f) {
                  f.arrange_archive = [c](fakes::StringFile& a) {
                    a.reads_before_cut = 0;
                    a.cut_to = c;
                  };
                });
              },
              "EReadError: The archive was cut short"},
        Sweep{"FullDiskAtEachByte",
              [] {
                return Each(kArchive.size(), kArchive.size() + kWaveBytes + 20,
                            [](std::size_t d, auto& f) { f.disk_bytes = d; });
              },
              "EWriteError"},
        Sweep{"FileSizeLimitAtEachByte",
              [] { return Each(0, 131, [](std::size_t l, auto& f) { f.write_limit = l; }); },
              "EWriteError"},
        Sweep{"EachConsoleWrite",
              [] {
                std::vector<Arrange> points;
                for (std::size_t i = 0; i < 16; ++i)
                  points.push_back([i](fakes::MemoryFileSystem&, fakes::RecordingOutput& o) {
                    o.failures[i] = 5;
                  });
                return points;
              },
              "EInOutError"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tallowmere
