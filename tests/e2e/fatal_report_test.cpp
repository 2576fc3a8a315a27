#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <ostream>
#include <tuple>

#include "archive_builder.h"
#include "e2e_support.h"
#include "wave_maker.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using fixture::ArchiveBuilder;
using fixture::MakePcmWave;

std::string ModuleName() {
  return ToolPath().filename().string();
}

struct FatalCase {
  const char* name;
  std::function<void(const fs::path&)> arrange;
  std::vector<std::string> args;
  // What stands before the report on its line, after the banner.
  std::string before_report;
  const char* kind;
  std::string message;
  // Wave files afterwards: path in the test folder, which wave of the archive,
  // and how many of its bytes the file holds.
  std::vector<std::tuple<std::string, std::size_t, std::uint64_t>> waves_after;
};

class FatalReportTest : public testing::TestWithParam<FatalCase> {};

TEST_P(FatalReportTest, ContinuesTheOpenLineWithTheReportAndExitsOne) {
  TempFolder dir;
  const ArchiveBuilder builder = TwoWaves();
  builder.WriteTo((dir / "a.ras").string());
  GetParam().arrange(dir.path());

  const ToolRun run = RunIn(dir.path(), GetParam().args);
  const std::string expected_start = std::string(kBanner) + GetParam().before_report;
  EXPECT_EQ(run.out.substr(0, expected_start.size()), expected_start);
  EXPECT_TRUE(EndsWithReport(run.out, GetParam().kind, GetParam().message, ModuleName()));
  // Nothing between the open line and the report: it continues that line.
  EXPECT_EQ(run.out.find("Exception "), expected_start.size());
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.exit_code, 1);
  for (const auto& [file, number, bytes] : GetParam().waves_after) {
    const auto& wave = builder.waves()[number - 1];
    EXPECT_EQ(
        ReadFile(dir / file),
        std::string(reinterpret_cast<const char*>(builder.bytes().data()) + wave.offset, bytes))
        << file;
  }
}

void Nothing(const fs::path&) {}

std::string Sep(std::string_view dir) {
  return WithSeparator(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FatalReportTest,
    testing::Values(
        // The existence test honours wild cards; opening the archive does not.
        FatalCase{"ArchiveCannotBeOpened",
                  Nothing,
                  {"*.ras"},
                  "Reading archive *.ras... ",
                  "EFOpenError",
                  "Cannot open file *.ras",
                  {}},
        // A prefix from argument 3 is neither tested nor created.
        FatalCase{"WaveCannotBeCreatedInMissingDirectory",
                  Nothing,
                  {"a.ras", "  ", Sep("nodir") + "list.txt"},
                  "Reading archive a.ras... Done, loaded 6 kb.\r\n"
                  "Scanning (this may take up to 5 minutes depending to file size)...\r\n\r\n"
                  "Writing wave file to " +
                      Sep("nodir") + "wave1.wav... ",
                  "EFCreateError",
                  "Cannot create file " + Sep("nodir") + "wave1.wav",
                  {}},
        // The second wave's name is taken by a directory: the first stays whole.
        FatalCase{"SecondWaveCannotBeCreated",
                  [](const fs::path& d) { fs::create_directories(d / "out" / "wave2.wav"); },
                  {"a.ras", "out"},
                  "Reading archive a.ras... Done, loaded 6 kb.\r\n"
                  "Scanning (this may take up to 5 minutes depending to file size)...\r\n\r\n"
                  "Writing wave file to " +
                      Sep("out") +
                      "wave1.wav... Done, 1 kb.\r\n"
                      "Writing wave file to " +
                      Sep("out") + "wave2.wav... ",
                  "EFCreateError",
                  "Cannot create file " + Sep("out") + "wave2.wav",
                  {{"out/wave1.wav", 1, 2044}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A file size limit (ulimit -f) cuts a wave short; the runner leaves SIGXFSZ
// at its default action, as a shell does, so the tool must not die of it.
struct SizeLimitCase {
  const char* name;
  std::uint64_t limit;   // bytes
  std::size_t cut_wave;  // the wave the limit falls inside
};

void PrintTo(const SizeLimitCase& c, std::ostream* os) {
  *os << c.name;
}

class FileSizeLimitTest : public testing::TestWithParam<SizeLimitCase> {};

TEST_P(FileSizeLimitTest, IsAStreamWriteErrorAndThePartialWaveStays) {
  if (IsWindows())
    GTEST_SKIP() << "no file size limit for a child process here";
  const SizeLimitCase& c = GetParam();
  TempFolder dir;
  const ArchiveBuilder builder = TwoWaves();
  builder.WriteTo((dir / "a.ras").string());
  const std::string archive(reinterpret_cast<const char*>(builder.bytes().data()), builder.size());
  RunOptions options;
  options.tool = ToolPath();
  options.cwd = dir.path();
  options.args = {"a.ras"};
  options.file_size_limit = c.limit;
  const ToolRun run = RunTool(options);

  std::string start = std::string(kBanner) +
                      "Reading archive a.ras... Done, loaded 6 kb.\r\n"
                      "Scanning (this may take up to 5 minutes depending to file size)...\r\n\r\n";
  Tree expected_tree{{"a.ras", archive}};
  for (std::size_t number = 1; number <= c.cut_wave; ++number) {
    const auto& wave = builder.waves()[number - 1];
    const std::string name = "wave" + std::to_string(number) + ".wav";
    const bool cut = number == c.cut_wave;
    expected_tree[name] = archive.substr(wave.offset, cut ? c.limit : wave.length);
    start += "Writing wave file to " + name + "... " +
             (cut ? "" : "Done, " + std::to_string(wave.length / 1024) + " kb.\r\n");
  }
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out.substr(0, start.size()), start);
  EXPECT_EQ(run.out.find("Exception "), start.size());
  EXPECT_TRUE(EndsWithReport(run.out, "EWriteError", "Stream write error", ModuleName()));
  EXPECT_EQ(FirstDifference(expected_tree, TreeOf(dir.path())), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, FileSizeLimitTest,
                         testing::Values(SizeLimitCase{"InsideTheFirstWave", 1000, 1},
                                         SizeLimitCase{"InsideTheSecondWave", 3000, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// Standard output in a file leaves in blocks of 128 bytes, the last at the
// end of the run. A file size limit (ulimit -f) inside any block, the last one
// included, loses a line: the run fails, and the report goes to standard
// error since standard output cannot take it either.
struct LostLogCase {
  const char* name;
  std::size_t block_from_end;  // 1 for the last block
};

void PrintTo(const LostLogCase& c, std::ostream* os) {
  *os << c.name;
}

class LostLogTest : public testing::TestWithParam<LostLogCase> {};

TEST_P(LostLogTest, EndsWithStatusOneAndTheReportOnStandardError) {
  if (IsWindows())
    GTEST_SKIP() << "no file size limit for a child process here";
  constexpr std::size_t kBlock = 128;
  TempFolder dir;
  // Forty small waves: a log of some 2 kB, and no wave near the limit.
  ArchiveBuilder builder;
  for (int i = 0; i < 40; ++i)
    builder.Junk(7).Wave(MakePcmWave(20));
  builder.WriteTo((dir / "a.ras").string());
  const std::string log =
      std::string(kBanner) + ExtractionOutput("a.ras", builder.size(), "", WaveLengths(builder));
  ASSERT_GT(log.size(), 3 * kBlock);
  const std::size_t last_block = (log.size() - 1) / kBlock * kBlock;
  const std::size_t limit = last_block - (GetParam().block_from_end - 1) * kBlock + 5;

  RunOptions options;
  options.tool = ToolPath();
  options.cwd = dir.path();
  options.args = {"a.ras"};
  options.file_size_limit = limit;
  const ToolRun run = RunTool(options);

  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, log.substr(0, limit));
  EXPECT_TRUE(EndsWithReport(run.err, "EInOutError", "I/O error 27", ModuleName()));
  EXPECT_EQ(run.err.find("Exception "), 0u) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Cases, LostLogTest,
                         testing::Values(LostLogCase{"InsideTheLastBlock", 1},
                                         LostLogCase{"InsideTheSecondLastBlock", 2},
                                         LostLogCase{"InsideTheThirdLastBlock", 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FatalReport, ClosedStandardOutputSendsTheReportToStandardErrorAndExitsOne) {
  TempFolder dir;
  TwoWaves().WriteTo((dir / "a.ras").string());
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, std::vector<std::string>{"a.ras"}}) {
    RunOptions options;
    options.tool = ToolPath();
    options.cwd = dir.path();
    options.args = args;
    options.stdout_mode = StdoutMode::kClosed;
    const ToolRun run = RunTool(options);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_TRUE(EndsWithReport(run.err, "EInOutError", "I/O error 103", ModuleName()));
    EXPECT_EQ(run.err.find("Exception "), 0u) << run.err;
  }
  // The first statement failed: the run never got to the archive.
  EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"a.ras"});
}

TEST(FatalReport, PipeWithoutReaderEndsWithStatusOneAndTheReportOnStandardError) {
  TempFolder dir;
  TwoWaves().WriteTo((dir / "a.ras").string());
  RunOptions options;
  options.tool = ToolPath();
  options.cwd = dir.path();
  options.args = {"a.ras"};
  options.stdout_mode = StdoutMode::kBrokenPipe;
  const ToolRun run = RunTool(options);
  EXPECT_EQ(run.exit_code, 1);
  // The message is the system's own error number for the pipe: "I/O error N".
  const std::string head = "Exception EInOutError in module " + ModuleName() + " at ";
  ASSERT_EQ(run.err.rfind(head, 0), 0u) << run.err;
  const std::string message = run.err.substr(head.size() + 8);
  EXPECT_EQ(message.rfind(".\nI/O error ", 0), 0u) << run.err;
  EXPECT_EQ(message.find(".\r\n"), message.size() - 3) << run.err;
}

TEST(FatalReport, ReportLongerThan1023CharactersIsCut) {
  TempFolder dir;
  TwoWaves().WriteTo((dir / "a.ras").string());
  std::string prefix;
  for (int i = 0; i < 5; ++i)
    prefix += Sep(std::string(200, static_cast<char>('a' + i)));
  const ToolRun run = RunIn(dir.path(), {"a.ras", " ", prefix + "x.txt"});
  const std::string line = "Writing wave file to " + prefix + "wave1.wav... ";
  const std::size_t at = run.out.find(line);
  ASSERT_NE(at, std::string::npos) << run.out;
  const std::string report = run.out.substr(at + line.size());
  ASSERT_GE(report.size(), 2u);
  EXPECT_EQ(report.size(), 1023u + 2u);
  EXPECT_EQ(report.substr(report.size() - 2), "\r\n");
  const std::string head = "Exception EFCreateError in module " + ModuleName() + " at ";
  EXPECT_EQ(report.substr(0, head.size()), head);
  const std::string message = "Cannot create file " + prefix + "wave1.wav.";
  const std::size_t message_at = report.find(".\n") + 2;
  EXPECT_EQ(report.substr(message_at, 1023 - message_at), message.substr(0, 1023 - message_at));
  EXPECT_EQ(run.exit_code, 1);
}

TEST(FatalReport, RenamedExecutableReportsItsNewName) {
  TempFolder dir;
  const std::string renamed = IsWindows() ? "quill-copy.exe" : "quill-copy";
  fs::copy_file(ToolPath(), dir / renamed);
  RunOptions options;
  options.tool = dir / renamed;
  options.cwd = dir.path();
  options.args = {"*.ras"};
  WriteFile(dir / "a.ras", "RIFF");
  const ToolRun run = RunTool(options);
  EXPECT_TRUE(EndsWithReport(run.out, "EFOpenError", "Cannot open file *.ras", renamed));
  EXPECT_EQ(run.exit_code, 1);
}

// The kernel marks the link to a binary removed while it runs with
// " (deleted)"; the report names the file the binary was.
TEST(FatalReport, ExecutableRemovedWhileRunningReportsTheNameItHad) {
  if (IsWindows())
    GTEST_SKIP() << "the module name comes from GetModuleFileNameA, which has no such mark";
  if (ToolIsEmulated())
    GTEST_SKIP() << "QEMU answers /proc/self/exe itself, with the path it started, "
                    "never marked as removed";
  TempFolder dir;
  fs::copy_file(ToolPath(), dir / "quill-gone");
  // Far more output than the held pipe takes: the tool waits on it, long
  // before its report, until the binary is gone. The last wave is refused.
  constexpr int kWaves = 4000;
  ArchiveBuilder builder;
  for (int i = 0; i < kWaves; ++i)
    builder.Header(4);
  builder.WriteTo((dir / "a.ras").string());
  const std::string last = "wave" + std::to_string(kWaves) + ".wav";
  fs::create_directory(dir / last);

  RunOptions options;
  options.tool = dir / "quill-gone";
  options.cwd = dir.path();
  options.args = {"a.ras"};
  options.stdout_mode = StdoutMode::kHeldPipe;
  options.on_start = [&dir](long) { fs::remove(dir / "quill-gone"); };
  const ToolRun run = RunTool(options);
  EXPECT_TRUE(EndsWithReport(run.out, "EFCreateError", "Cannot create file " + last, "quill-gone"));
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_FALSE(fs::exists(dir / "quill-gone"));
}

}  // namespace
}  // namespace e2e
