// The run as a whole on the shared fakes: the checks of the arguments in their
// order, the coded errors they end in, the directory made or not, the prefix
// the extraction got, and the exit status of each end.

#include "tallowmere/run_driver.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "fakes.h"
#include "support/riff_bytes.h"
#include "tallowmere/lines.h"

namespace tallowmere {
namespace {

using Args = std::vector<std::string>;
using testing::HasSubstr;

const std::string kArchive = test_support::Wave(20);
const PathStyle kPosix = PosixPathStyle();
const PathStyle kWindows = WindowsPathStyle();

struct RunCase {
  const char* name;
  PathStyle paths;
  Args args;
  std::set<std::string> directories = {};  // there before the run
  bool directories_can_be_made = true;
  int status = 0;
  std::string red = "";   // the coded error's lines, written in bright red
  Args made = {};         // directories the run created
  std::string wave = "";  // where the archive's one wave went; empty when not extracted
};

class RunDriverTest : public testing::TestWithParam<RunCase> {};

TEST_P(RunDriverTest, ChecksTheArgumentsThenExtractsOrReportsACodedError) {
  const RunCase& c = GetParam();
  fakes::FakePlatform platform;
  platform.paths = c.paths;
  platform.arguments = c.args;
  platform.files.files["a.ras"] = kArchive;
  platform.files.directories = c.directories;
  platform.files.directories_can_be_made = c.directories_can_be_made;

  EXPECT_EQ(RunProcess(platform), c.status);
  EXPECT_EQ(platform.output.In(console::kBrightRed), c.red);
  EXPECT_EQ(platform.files.made_directories, c.made);
  std::map<std::string, std::string> files_after = {{"a.ras", kArchive}};
  if (!c.wave.empty()) {
    files_after[c.wave] = kArchive;
    EXPECT_THAT(platform.output.All(),
                HasSubstr("Writing wave file to " + c.wave + "... Done, 0 kb.\r\n"));
  }
  EXPECT_EQ(platform.files.files, files_after);
  // Whichever way it ended, the cursor is back and the console let go.
  ASSERT_GE(platform.host.log.size(), 2u);
  EXPECT_EQ(Args(platform.host.log.end() - 2, platform.host.log.end()),
            (Args{"cursor 25 shown", "free"}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RunDriverTest,
    testing::Values(RunCase{.name = "NoArgumentsShowsTheUsageScreen", .paths = kPosix, .args = {}},
                    // Error 01: the extension, tested first.
                    RunCase{.name = "WrongExtension",
                            .paths = kPosix,
                            .args = {"music.txt"},
                            .status = 2,
                            .red = "Error (01):\r\n\tFile is not valid RAS file! - music.txt\r\n"},
                    RunCase{.name = "UpperCaseExtension",
                            .paths = kPosix,
                            .args = {"a.RAS"},
                            .status = 2,
                            .red = "Error (01):\r\n\tFile is not valid RAS file! - a.RAS\r\n"},
                    RunCase{.name = "BlankArchiveArgument",
                            .paths = kPosix,
                            .args = {" \t "},
                            .status = 2,
                            .red = "Error (01):\r\n\tFile is not valid RAS file! - \r\n"},
                    RunCase{.name = "MissingWithWrongExtensionMakesNoDirectory",
                            .paths = kPosix,
                            .args = {" gone.txt ", "newdir"},
                            .status = 2,
                            .red = "Error (01):\r\n\tFile is not valid RAS file! - gone.txt\r\n"},
                    // Error 02: the archive's existence, tested second.
                    RunCase{.name = "MissingArchiveMakesNoDirectory",
                            .paths = kPosix,
                            .args = {"gone.ras", "newdir"},
                            .status = 2,
                            .red = "Error (02):\r\n\tFile is not found. - gone.ras\r\n"},
                    // Error 03: the output directory, found or else made, tested last.
                    RunCase{.name = "OutputDirectoryCannotBeMade",
                            .paths = kPosix,
                            .args = {"a.ras", " out \t"},
                            .directories_can_be_made = false,
                            .status = 2,
                            .red = "Error (03):\r\n\tCannot create output directory. - out\r\n"},
                    RunCase{
                        .name = "WindowsOutputDirectoryCannotBeMade",
                        .paths = kWindows,
                        .args = {"a.ras", "q:\\music"},
                        .directories_can_be_made = false,
                        .status = 2,
                        .red = "Error (03):\r\n\tCannot create output directory. - q:\\music\r\n"},
                    // Extraction, and where the waves go.
                    RunCase{.name = "ArchiveArgumentTrimmed",
                            .paths = kPosix,
                            .args = {"\x01 a.ras\t"},
                            .wave = "wave1.wav"},
                    RunCase{.name = "MissingDirectoryIsMadeAndGetsASeparator",
                            .paths = kPosix,
                            .args = {"a.ras", " out "},
                            .made = {"out"},
                            .wave = "out/wave1.wav"},
                    RunCase{.name = "ExistingDirectoryIsNotMadeAgain",
                            .paths = kPosix,
                            .args = {"a.ras", "out/"},
                            .directories = {"out/"},
                            .wave = "out/wave1.wav"},
                    RunCase{.name = "ExistingDirectoryNamedWithoutSeparator",
                            .paths = kPosix,
                            .args = {"a.ras", "out"},
                            .directories = {"out"},
                            .wave = "out/wave1.wav"},
                    RunCase{.name = "BlankSecondArgumentTakesTheThirdsDirectoryUntested",
                            .paths = kPosix,
                            .args = {"a.ras", "  ", "data/list.txt"},
                            .directories_can_be_made = false,
                            .wave = "data/wave1.wav"},
                    RunCase{.name = "BlankSecondArgumentWithoutAThird",
                            .paths = kPosix,
                            .args = {"a.ras", " "},
                            .wave = "wave1.wav"},
                    RunCase{.name = "WindowsMissingDirectoryGetsABackslash",
                            .paths = kWindows,
                            .args = {"a.ras", "c:\\music"},
                            .made = {"c:\\music"},
                            .wave = "c:\\music\\wave1.wav"},
                    RunCase{.name = "WindowsDriveTakesNoSeparator",
                            .paths = kWindows,
                            .args = {"a.ras", "c:"},
                            .directories = {"c:"},
                            .wave = "c:wave1.wav"},
                    RunCase{.name = "WindowsForwardSlashEndsADirectory",
                            .paths = kWindows,
                            .args = {"a.ras", "c:/music/"},
                            .directories = {"c:/music/"},
                            .wave = "c:/music/wave1.wav"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RunProcess, AnyOtherFailureEndsInTheReportOnTheOpenLineAndStatusOne) {
  fakes::FakePlatform platform;
  platform.arguments = {"a.ras", "out"};
  platform.files.files["a.ras"] = kArchive;
  platform.files.open_failure = OpenFailure::kCannotOpen;

  EXPECT_EQ(RunProcess(platform), 1);
  EXPECT_THAT(platform.output.All(),
              testing::EndsWith("\r\n\r\nReading archive a.ras... "
                                "Exception EFOpenError in module tallowmere at 00001234.\n"
                                "Cannot open file a.ras.\r\n"));
  // The cursor is back before the report; the console is not let go.
  EXPECT_EQ(platform.host.log.back(), "cursor 25 shown");
  EXPECT_EQ(platform.files.made_directories, Args{"out"});
}

TEST(RunProcess, StandardOutputThatCannotBeWrittenEndsWithStatusOneBeforeTheChecks) {
  fakes::FakePlatform platform;
  platform.arguments = {"a.ras", "out"};
  platform.files.files["a.ras"] = kArchive;
  platform.output.kind = console::OutputKind::kUnusable;

  EXPECT_EQ(RunProcess(platform), 1);
  EXPECT_TRUE(platform.output.writes.empty());
  EXPECT_TRUE(platform.files.made_directories.empty());
  EXPECT_EQ(platform.files.files.size(), 1u);
}

}  // namespace
}  // namespace tallowmere
