// The archive need not be a regular file, and need not stay as it was: a FIFO
// fed by another program, a block device, a link to an endless device, or a
// file another program shortens while the tool reads it. The tool reads what
// the source holds, not what the system says of its size, and never reports a
// success for a source it could not read whole.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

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
// address-space limit their build cannot start at all.
constexpr bool kSanitized = TALLOWMERE_SANITIZED != 0;

TEST(ArchiveKinds, EndlessDeviceEndsOutOfMemoryUnderAMemoryLimit) {
  if (IsWindows())
    GTEST_SKIP() << kPosixOnly;
  if (kSanitized)
    GTEST_SKIP() << "the sanitizer build cannot run under an address-space limit";
  if (ToolIsEmulated())
    GTEST_SKIP() << "QEMU's user-mode emulator ignores an address-space limit its guest sets, "
                    "so the tests cannot limit the tool's memory";
  TempFolder dir;
  fs::create_symlink("/dev/zero", dir / "zero.ras");
  RunOptions options = OptionsIn(dir.path(), {"zero.ras"});
  options.memory_limit = std::uint64_t{512} << 20;

  const ToolRun run = RunTool(options);
  const std::string start = std::string(kBanner) + "Reading archive zero.ras... Exception ";
  EXPECT_EQ(run.out.substr(0, start.size()), start);
  EXPECT_TRUE(
      EndsWithReport(run.out, "EOutOfMemory", "Out of memory", ToolPath().filename().string()));
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"zero.ras"}));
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
  options.on_start = [&] {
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
