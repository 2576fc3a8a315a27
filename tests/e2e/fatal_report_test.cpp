#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <tuple>

#include "archive_builder.h"
#include "e2e_support.h"
#include "wave_maker.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using fixture::ArchiveBuilder;
using fixture::MakePcmWave;

std::string ModuleName() { return ToolPath().filename().string(); }

// Two waves of 2,044 and 4,044 bytes with junk around them.
ArchiveBuilder TwoWaves() {
  ArchiveBuilder builder;
  builder.Junk(100).Wave(MakePcmWave(1000)).Junk(10).Wave(MakePcmWave(2000)).Junk(10);
  return builder;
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
  TempDir dir;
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
    EXPECT_EQ(ReadFile(dir / file),
              std::string(reinterpret_cast<const char*>(builder.bytes().data()) + wave.offset, bytes))
        << file;
  }
}

void Nothing(const fs::path&) {}

std::string Sep(std::string_view dir) { return WithSeparator(dir); }

INSTANTIATE_TEST_SUITE_P(
    Cases, FatalReportTest,
    testing::Values(
        // The existence test honours wild cards; opening the archive does not.
        FatalCase{"ArchiveCannotBeOpened", Nothing, {"*.ras"}, "Reading archive *.ras... ",
                  "EFOpenError", "Cannot open file *.ras", {}},
        // A prefix from argument 3 is neither tested nor created.
        FatalCase{"WaveCannotBeCreatedInMissingDirectory", Nothing,
                  {"a.ras", "  ", Sep("nodir") + "list.txt"},
                  "Reading archive a.ras... Done, loaded 6 kb.\r\n"
                  "Scanning (this may take up to 5 minutes depending to file size)...\r\n\r\n"
                  "Writing wave file to " + Sep("nodir") + "wave1.wav... ",
                  "EFCreateError", "Cannot create file " + Sep("nodir") + "wave1.wav", {}},
        // The second wave's name is taken by a directory: the first stays whole.
        FatalCase{"SecondWaveCannotBeCreated",
                  [](const fs::path& d) { fs::create_directories(d / "out" / "wave2.wav"); },
                  {"a.ras", "out"},
                  "Reading archive a.ras... Done, loaded 6 kb.\r\n"
                  "Scanning (this may take up to 5 minutes depending to file size)...\r\n\r\n"
                  "Writing wave file to " + Sep("out") + "wave1.wav... Done, 1 kb.\r\n"
                  "Writing wave file to " + Sep("out") + "wave2.wav... ",
                  "EFCreateError", "Cannot create file " + Sep("out") + "wave2.wav",
                  {{"out/wave1.wav", 1, 2044}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FatalReport, ShortWriteIsAStreamWriteErrorAndThePartialFileStays) {
  if (IsWindows())
    GTEST_SKIP() << "no file size limit for a child process here";
  TempDir dir;
  const ArchiveBuilder builder = TwoWaves();
  builder.WriteTo((dir / "a.ras").string());
  RunOptions options;
  options.tool = ToolPath();
  options.cwd = dir.path();
  options.args = {"a.ras"};
  options.file_size_limit = 1000;
  const ToolRun run = RunTool(options);
  EXPECT_NE(run.out.find("Writing wave file to wave1.wav... Exception EWriteError"),
            std::string::npos)
      << run.out;
  EXPECT_TRUE(EndsWithReport(run.out, "EWriteError", "Stream write error", ModuleName()));
  EXPECT_EQ(run.exit_code, 1);
  const auto& wave = builder.waves()[0];
  EXPECT_EQ(ReadFile(dir / "wave1.wav"),
            std::string(reinterpret_cast<const char*>(builder.bytes().data()) + wave.offset, 1000));
}

TEST(FatalReport, ClosedStandardOutputWritesNothingAndExitsOne) {
  TempDir dir;
  TwoWaves().WriteTo((dir / "a.ras").string());
  for (const std::vector<std::string>& args : {std::vector<std::string>{},
                                               std::vector<std::string>{"a.ras"}}) {
    RunOptions options;
    options.tool = ToolPath();
    options.cwd = dir.path();
    options.args = args;
    options.stdout_mode = StdoutMode::kClosed;
    const ToolRun run = RunTool(options);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, "");
  }
  // The first statement failed: the run never got to the archive.
  EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"a.ras"});
}

TEST(FatalReport, PipeWithoutReaderEndsWithStatusOneAndNoReport) {
  TempDir dir;
  TwoWaves().WriteTo((dir / "a.ras").string());
  RunOptions options;
  options.tool = ToolPath();
  options.cwd = dir.path();
  options.args = {"a.ras"};
  options.stdout_mode = StdoutMode::kBrokenPipe;
  const ToolRun run = RunTool(options);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, "");
}

TEST(FatalReport, ReportLongerThan1023CharactersIsCut) {
  TempDir dir;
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
  TempDir dir;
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

}  // namespace
}  // namespace e2e
