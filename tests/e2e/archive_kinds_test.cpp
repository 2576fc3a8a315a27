// The archive need not be a regular file, and need not stay as it was: a FIFO
// fed by another program, a block device, a link to an endless device, or a
// file another program shortens while the tool reads it. The tool reads what
// the source holds, not what the system says of its size, and never reports a
// success for a source it could not read whole.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "archive_builder.h"
#include "e2e_support.h"
#include "file_kinds.h"
#include "wave_maker.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using fixture::ArchiveBuilder;
using fixture::MakePcmWave;

constexpr const char* kPosixOnly = "FIFOs, devices and resource limits are POSIX matters";

void ExpectWaves(const fs::path& dir, const ArchiveBuilder& builder) {
  for (std::size_t i = 0; i < builder.waves().size(); ++i) {
    EXPECT_EQ(ReadFile(dir / ("wave" + std::to_string(i + 1) + ".wav")), WaveBytes(builder, i + 1))
        << "wave " << i + 1;
  }
}

RunOptions OptionsIn(const fs::path& dir, std::vector<std::string> args) {
  RunOptions options;
  options.tool = ToolPath();
  options.cwd = dir;
  options.args = std::move(args);
  options.time_limit = std::chrono::seconds(60);
  return options;
}

TEST(ArchiveKinds, FifoFedByAnotherProgramIsReadToItsEnd) {
  if (IsWindows())
    GTEST_SKIP() << kPosixOnly;
  TempFolder dir;
  ASSERT_TRUE(MakeFifo(dir / "a.ras"));
  const ArchiveBuilder builder = TwoWaves();
  ToolRun run;
  {
    const std::unique_ptr<HeldOpen> writer = StartFifoWriter(dir / "a.ras", BytesOf(builder));
    run = RunTool(OptionsIn(dir.path(), {"a.ras"}));
  }
  EXPECT_EQ(run.out, std::string(kBanner) +
                         ExtractionOutput("a.ras", builder.size(), "", WaveLengths(builder)));
  EXPECT_EQ(run.exit_code, 0);
  ExpectWaves(dir.path(), builder);
}

// A loop device over an image of the archive, where the test may make one
// (root, and a system with loop devices).
class LoopDevice {
 public:
  explicit LoopDevice(const fs::path& image) {
    const fs::path name = image.string() + ".device";
    const std::string command =
        "losetup -f --show '" + image.string() + "' > '" + name.string() + "' 2> /dev/null";
    if (std::system(command.c_str()) == 0) {
      std::ifstream in(name);
      std::getline(in, device_);
    }
  }
  ~LoopDevice() {
    if (!device_.empty()) [[maybe_unused]]
      const int status = std::system(("losetup -d " + device_).c_str());
  }
  const std::string& device() const { return device_; }

 private:
  std::string device_;
};

TEST(ArchiveKinds, BlockDeviceIsReadToItsEnd) {
  if (IsWindows())
    GTEST_SKIP() << kPosixOnly;
  TempFolder dir;
  ArchiveBuilder builder = TwoWaves();
  builder.Junk(8192 - builder.size());  // a device holds whole sectors
  builder.WriteTo((dir / "image").string());
  const LoopDevice loop(dir / "image");
  if (loop.device().empty())
    GTEST_SKIP() << "no loop device can be set up here (needs root and loop devices)";
  fs::create_symlink(loop.device(), dir / "disk.ras");

  const ToolRun run = RunTool(OptionsIn(dir.path(), {"disk.ras"}));
  EXPECT_EQ(run.out, std::string(kBanner) +
                         ExtractionOutput("disk.ras", builder.size(), "", WaveLengths(builder)));
  EXPECT_EQ(run.exit_code, 0);
  ExpectWaves(dir.path(), builder);
}

// The sanitizers reserve terabytes of address space up front: under an
// address-space or data limit their build cannot start at all, and their
// shadow memory and quarantine grow outside what the tool counts.
constexpr bool kSanitized = TALLOWMERE_SANITIZED != 0;
// Only the Linux build reads what its control group allows (the portable
// build has the plain fallback).
constexpr bool kReadsControlGroups = TALLOWMERE_LINUX_CALLS != 0;

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

// A control group of its own with a memory limit, made for one test and
// removed after it; `folder` stays empty where none can be made, and `why`
// says why.
struct LimitedControlGroup {
  fs::path folder;
  std::string why;

  explicit LimitedControlGroup(std::uint64_t limit) {
    // The test's own group in each hierarchy that can hold a memory limit:
    // the unified one ("0::PATH", memory.max) and the version 1 memory
    // controller ("N:memory:PATH", memory.limit_in_bytes).
    std::ifstream groups("/proc/self/cgroup");
    std::vector<std::pair<fs::path, std::string>> candidates;
    for (std::string line; std::getline(groups, line);) {
      const std::size_t first = line.find(':');
      const std::size_t second = line.find(':', first + 1);
      if (first == std::string::npos || second == std::string::npos)
        continue;
      const std::string controllers = line.substr(first + 1, second - first - 1);
      const std::string path = line.substr(second + 1);
      if (controllers.empty()) {
        for (const char* mount : {"/sys/fs/cgroup", "/sys/fs/cgroup/unified"})
          candidates.push_back({fs::path(mount + path), "memory.max"});
      } else if (("," + controllers + ",").find(",memory,") != std::string::npos) {
        candidates.push_back({fs::path("/sys/fs/cgroup/memory" + path), "memory.limit_in_bytes"});
      }
    }
    const std::string name = "tallowmere-e2e-" + std::to_string(::getpid());
    for (const auto& [parent, limit_file] : candidates) {
      std::error_code error;
      const fs::path group = parent / name;
      if (!fs::create_directory(group, error))
        continue;
      std::ofstream(group / limit_file) << limit;
      std::ifstream written(group / limit_file);
      std::uint64_t read_back = 0;
      if (written >> read_back && read_back == limit) {
        folder = group;
        return;
      }
      fs::remove(group, error);
    }
    why =
        "no control group with a memory limit can be made here (needs root and a writable "
        "memory controller under /sys/fs/cgroup)";
  }
  ~LimitedControlGroup() {
    std::error_code error;
    if (!folder.empty())
      fs::remove(folder, error);
  }
};

// An endless source under each bound of the process's memory: the tool stops
// reading while it still has room to report, instead of being killed by the
// system's out-of-memory killer or failing without a word.
struct MemoryBoundCase {
  const char* name;
  // Bounds the run; returns why it cannot here, or nothing.
  std::function<std::string(RunOptions&, std::unique_ptr<LimitedControlGroup>&)> bound;
};

void PrintTo(const MemoryBoundCase& c, std::ostream* os) {
  *os << c.name;
}

class EndlessDeviceTest : public testing::TestWithParam<MemoryBoundCase> {};

TEST_P(EndlessDeviceTest, EndsOutOfMemoryWithItsReport) {
  if (IsWindows())
    GTEST_SKIP() << kPosixOnly;
  if (ToolIsEmulated())
    GTEST_SKIP() << "QEMU's user-mode emulator ignores the memory limits its guest sets and "
                    "adds its own memory to the process, so the tests cannot bound the tool's";
  TempFolder dir;
  fs::create_symlink("/dev/zero", dir / "zero.ras");
  RunOptions options = OptionsIn(dir.path(), {"zero.ras"});
  std::unique_ptr<LimitedControlGroup> group;
  if (const std::string why = GetParam().bound(options, group); !why.empty())
    GTEST_SKIP() << why;

  const ToolRun run = RunTool(options);
  const std::string start = std::string(kBanner) + "Reading archive zero.ras... Exception ";
  EXPECT_EQ(run.out.substr(0, start.size()), start);
  EXPECT_TRUE(
      EndsWithReport(run.out, "EOutOfMemory", "Out of memory", ToolPath().filename().string()));
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"zero.ras"}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EndlessDeviceTest,
    testing::Values(
        MemoryBoundCase{"AddressSpaceLimit",
                        [](RunOptions& options, auto&) -> std::string {
                          if (kSanitized)
                            return "the sanitizer build cannot run under an address-space limit";
                          options.memory_limit = 512 * kMiB;
                          return "";
                        }},
        MemoryBoundCase{"DataLimit",
                        [](RunOptions& options, auto&) -> std::string {
                          if (kSanitized)
                            return "the sanitizer build cannot run under a data limit";
                          options.data_limit = 256 * kMiB;
                          return "";
                        }},
        MemoryBoundCase{"ControlGroupMemoryLimit",
                        [](RunOptions& options, auto& group) -> std::string {
                          if (!kReadsControlGroups)
                            return "this build does not read control groups (plain POSIX)";
                          if (kSanitized)
                            return "the sanitizer's shadow memory and quarantine are charged "
                                   "to the group beyond what the tool counts";
                          group = std::make_unique<LimitedControlGroup>(96 * kMiB);
                          options.control_group = group->folder;
                          return group->why;
                        }}),
    [](const auto& info) { return std::string(info.param.name); });

// A file of sysfs says it holds 4,096 bytes and holds a line: it is read to
// its end like a file of /proc, and the size shown is what it held.
TEST(ArchiveKinds, FileWhoseContentsAreMadeUpIsReadToItsEnd) {
  if (IsWindows())
    GTEST_SKIP() << kPosixOnly;
  if (!kReadsControlGroups)
    GTEST_SKIP() << "this build cannot tell file systems apart (plain POSIX)";
  const fs::path made_up = "/sys/kernel/mm/transparent_hugepage/enabled";
  std::error_code error;
  if (fs::file_size(made_up, error) != 4096)
    GTEST_SKIP() << made_up << " is missing or does not state 4,096 bytes here";
  const std::string held = ReadFile(made_up);
  ASSERT_LT(held.size(), 1024u);
  TempFolder dir;
  fs::create_symlink(made_up, dir / "s.ras");

  const ToolRun run = RunTool(OptionsIn(dir.path(), {"s.ras", "out"}));
  EXPECT_EQ(run.out, std::string(kBanner) + ExtractionOutput("s.ras", held.size(), "out/", {}));
  EXPECT_EQ(run.exit_code, 0);
}

// Another program shortens the archive while the tool reads it: the run ends
// with a report that says so, not with a success and not with a write error.
struct CutCase {
  const char* name;
  // Makes the archive a.ras; returns its size.
  std::function<std::uint64_t(const fs::path& dir)> make;
  // Waits for the moment to cut, while the tool runs.
  std::function<void(const fs::path& dir)> wait;
  // The output before the report.
  std::function<std::string(std::uint64_t size)> output;
  // A pipe holds back no byte of the report either.
  StdoutMode stdout_mode = StdoutMode::kFile;
};

void PrintTo(const CutCase& c, std::ostream* os) {
  *os << c.name;
}

std::string ScanningOutput(std::uint64_t size) {
  return std::string(kBanner) + "Reading archive a.ras... Done, loaded " +
         std::to_string(size / 1024) +
         " kb.\r\nScanning (this may take up to 5 minutes depending to file size)...\r\n\r\n";
}

class ArchiveCutShortTest : public testing::TestWithParam<CutCase> {};

TEST_P(ArchiveCutShortTest, EndsWithAReportThatSaysSo) {
  if (IsWindows())
    GTEST_SKIP() << kPosixOnly;
  TempFolder dir;
  const std::uint64_t size = GetParam().make(dir.path());
  if (size == 0)
    GTEST_SKIP() << "no large sparse file on this file system";
  RunOptions options = OptionsIn(dir.path(), {"a.ras"});
  options.stdout_mode = GetParam().stdout_mode;
  options.on_start = [&](long) {
    GetParam().wait(dir.path());
    fs::resize_file(dir / "a.ras", 4096);
  };

  const ToolRun run = RunTool(options);
  const std::string start = GetParam().output(size);
  EXPECT_EQ(run.out.substr(0, start.size()), start);
  EXPECT_EQ(run.out.find("Exception "), start.size()) << run.out;
  EXPECT_TRUE(EndsWithReport(run.out, "EReadError",
                             "The archive was cut short by another program while in use",
                             ToolPath().filename().string()));
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, "");
}

// Long enough for the tool to be scanning: under an emulator it starts far more
// slowly, and scans far more slowly too.
void WaitForTheScan(const fs::path&) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ToolIsEmulated() ? 2000 : 200));
}

// A hole of 16 GiB: scanning it takes seconds, and the cut comes well before.
std::uint64_t MakeLongHole(const fs::path& dir) {
  constexpr std::uint64_t kSize = std::uint64_t{16} << 30;
  return MakeSparseFile(dir / "a.ras", kSize) ? kSize : 0;
}

// A header announcing a wave of 2 GiB, the rest a hole: its copy takes a while,
// and the cut comes as soon as its file appears.
std::uint64_t MakeLongWave(const fs::path& dir) {
  constexpr std::uint64_t kSize = (std::uint64_t{2} << 30) + 4096;
  if (!MakeSparseFile(dir / "a.ras", kSize))
    return 0;
  std::fstream file(dir / "a.ras", std::ios::in | std::ios::out | std::ios::binary);
  const char header[] = {'R', 'I', 'F', 'F', '\xF8', '\xFF', '\xFF', '\x7F', 'W', 'A', 'V', 'E'};
  file.seekp(100);
  file.write(header, sizeof header);
  return kSize;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ArchiveCutShortTest,
    testing::Values(CutCase{"DuringTheScan", MakeLongHole, WaitForTheScan, ScanningOutput},
                    CutCase{"DuringTheScanOnAPipe", MakeLongHole, WaitForTheScan, ScanningOutput,
                            StdoutMode::kHeldPipe},
                    CutCase{"DuringAWavesCopy", MakeLongWave,
                            [](const fs::path& dir) {
                              for (int tries = 0; tries < 20000 && !fs::exists(dir / "wave1.wav");
                                   ++tries)
                                std::this_thread::sleep_for(std::chrono::microseconds(500));
                            },
                            [](std::uint64_t size) {
                              return ScanningOutput(size) + "Writing wave file to wave1.wav... ";
                            }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
