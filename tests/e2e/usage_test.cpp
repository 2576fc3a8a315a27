/*
 * Checks what the tool prints, and the status it exits with, when it is asked for usage, help or
 * its version. The tests that compare text start the tool in a new folder and match its whole
 * standard output byte for byte, so a changed space or line ending fails them. Parameterised cases
 * cover the spellings that must behave alike, while separate tests cover the platform-dependent /?
 * and output to the null device.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "e2e_support.h"

namespace e2e {
namespace {

// Lines end in CR LF on every platform, and the lines of three spaces count too. A change to the
// tool's screen must be repeated here exactly.
constexpr std::string_view kUsageScreen =
    "USAGE: tallowmere.exe [ras_file] [directory_for_waves]\r\n"
    "\r\n"
    "EXAMPLE: tallowmere.exe \"c:\\Games\\Max Payne\\x_music.ras\" c:\\music\\\r\n"
    "\r\n"
    "\r\n"
    "<******************** Error codes *******************>\r\n"
    "\r\n"
    "01: Specified file was not recognized by extractor as valid RAS file.\r\n"
    "02: File is not found by program.\r\n"
    "03: Directory cannot be created. Disk may be full or write protected.\r\n"
    "xx: Other damned Vantro errors.\r\n"
    "\r\n"
    "\r\n"
    "<***************** Some information *****************>\r\n"
    "\r\n"
    "   \r\n"
    "   \r\n"
    "\r\n"
    "   The author will not make available Technical Support for this Software.\r\n"
    "   The author may, from time to time, revise or update the Software.\r\n"
    "\r\n"
    "   \r\n"
    "\r\n"
    "   Source codes may be sent on demand.\r\n"
    "\r\n"
    "   Quillfen Works\r\n"
    "   quillfen@example.org\r\n";

// What --help adds after the usage screen.
constexpr std::string_view kOptions =
    "\r\n"
    "\r\n"
    "<********************* Options **********************>\r\n"
    "\r\n"
    "   -l, --list   List the waves a run would write, and write nothing.\r\n"
    "   --json       With --list: one JSON object per wave, then one of the totals.\r\n"
    "   --only SET   Write (or list) only the waves numbered in SET, such as 3,7-12.\r\n"
    "   --           Ends the options, which come before ras_file.\r\n";

struct UsageCase {
  const char* name;
  std::vector<std::string> args;
  bool help;  // asked for: the options follow the usage screen
};

// GoogleTest finds this through the argument's namespace, so it must stay beside UsageCase;
// failures then show the case's name instead of its raw bytes.
void PrintTo(const UsageCase& c, std::ostream* os) {
  *os << c.name;
}

class UsageTest : public testing::TestWithParam<UsageCase> {};

TEST_P(UsageTest, BannerAndUsageScreenExitZeroAndTouchNothing) {
  TempFolder dir;
  const ToolRun run = RunIn(dir.path(), GetParam().args);
  // With -h the expected text is banner, usage screen and options; with no arguments it stops
  // after the usage screen.
  EXPECT_EQ(run.out, std::string(kBanner) + std::string(kUsageScreen) +
                         (GetParam().help ? std::string(kOptions) : ""));
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.exit_code, 0);
  // The runner keeps its capture files in the system's temporary folder, so an entry here would
  // come from the tool.
  EXPECT_TRUE(Entries(dir.path()).empty());
}

// Three empty arguments must act like none at all. The names become part of the test names, so
// they must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, UsageTest,
                         testing::Values(UsageCase{"NoArguments", {}, false},
                                         UsageCase{"OnlyEmptyArguments", {"", "", ""}, false},
                                         UsageCase{"LongHelp", {"--help"}, true},
                                         UsageCase{"ShortHelp", {"-h"}, true},
                                         UsageCase{"QuestionMarkHelp", {"-?"}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// "/?" asks for help only where the system's own commands take it so; on
// POSIX it is a path like any other, and not an archive's.
TEST(Usage, SlashQuestionMarkIsHelpOnWindowsOnly) {
  TempFolder dir;
  const ToolRun run = RunIn(dir.path(), {"/?"});
  const std::string expected = IsWindows()
                                   ? std::string(kUsageScreen) + std::string(kOptions)
                                   : "Error (01):\r\n\tFile is not valid RAS file! - /?\r\n";
  EXPECT_EQ(run.out, std::string(kBanner) + expected);
  // The number in the message is not the exit status: on POSIX the tool prints Error (01) and
  // exits with 2.
  EXPECT_EQ(run.exit_code, IsWindows() ? 0 : 2);
}

struct VersionCase {
  const char* name;
  std::vector<std::string> args;
};

void PrintTo(const VersionCase& c, std::ostream* os) {
  *os << c.name;
}

class VersionTest : public testing::TestWithParam<VersionCase> {};

TEST_P(VersionTest, IsOneLineWithTheProjectsVersion) {
  TempFolder dir;
  const ToolRun run = RunIn(dir.path(), GetParam().args);
  // No banner comes before this line. The macro must expand to a string literal, since it is
  // joined to its neighbours at compile time: "1.0" would give tallowmere 1.0 and CR LF.
  EXPECT_EQ(run.out, "tallowmere " TALLOWMERE_PROJECT_VERSION "\r\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_TRUE(Entries(dir.path()).empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, VersionTest,
                         testing::Values(VersionCase{"Long", {"--version"}},
                                         VersionCase{"Short", {"-V"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// With no arguments the tool has the usage screen to print. The runner reads output back only for
// kFile, so the exit status is what can be checked here.
TEST(Usage, NullDeviceTakesEverythingWithoutFailing) {
  TempFolder dir;
  RunOptions options;
  options.tool = ToolPath();
  options.cwd = dir.path();
  options.stdout_mode = StdoutMode::kNullDevice;
  EXPECT_EQ(RunTool(options).exit_code, 0);
}

}  // namespace
}  // namespace e2e
