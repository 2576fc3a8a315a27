// The run as a whole on the shared fakes: the checks of the arguments in their
// order, the coded errors they end in, the directory made or not, the prefix
// the extraction got, and the exit status of each end.

#include "tallowmere/cli/run_driver.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "fakes.h"
#include "support/riff_bytes.h"
#include "tallowmere/cli/command_line.h"
#include "tallowmere/text/lines.h"

namespace tallowmere {
namespace {

using Args = std::vector<std::string>;
using testing::HasSubstr;

// The archive is one wave and nothing else, so the extracted file must equal the archive byte for
// byte; the tests use this one string for both.
const std::string kArchive = test_support::Wave(20);
// Each case hands its path style to the fake platform, so the Windows rules run on every system.
const PathStyle kPosix = PosixPathStyle();
const PathStyle kWindows = WindowsPathStyle();

// The defaults describe a run that exits with 0, prints no error, makes no directory and writes no
// wave; a case names only what differs. Designated initializers must follow the order of the
// fields, so a new field has to go where the existing cases still keep that order.
struct RunCase {
  const char* name;
  PathStyle paths;
  Args args;
  std::set<std::string> directories = {};  // there before the run
  // Set to false in a case that succeeds, it also proves that the run did not need to make a
  // directory.
  bool directories_can_be_made = true;
  int status = 0;
  std::string red = "";   // the coded error's lines, written in bright red
  Args made = {};         // directories the run created
  std::string wave = "";  // where the archive's one wave went; empty when not extracted
};

class RunDriverTest : public testing::TestWithParam<RunCase> {};

// One body serves successes and errors alike: it compares the exit status, the red text, the
// directories made and the complete set of files after the run.
TEST_P(RunDriverTest, ChecksTheArgumentsThenExtractsOrReportsACodedError) {
  const RunCase& c = GetParam();
  fakes::FakePlatform platform;
  platform.paths = c.paths;
  platform.arguments = c.args;
  // The only file present, so another archive name with the right extension ends in error 02.
  platform.files.files["a.ras"] = kArchive;
  platform.files.directories = c.directories;
  platform.files.directories_can_be_made = c.directories_can_be_made;

  EXPECT_EQ(RunProcess(platform), c.status);
  // Compares all the bright red text, so a case without an expected error fails if one is printed.
  EXPECT_EQ(platform.output.In(console::kBrightRed), c.red);
  EXPECT_EQ(platform.files.made_directories, c.made);
  // Starts from the archive alone, the state expected of every run that extracts nothing.
  std::map<std::string, std::string> files_after = {{"a.ras", kArchive}};
  if (!c.wave.empty()) {
    files_after[c.wave] = kArchive;
    EXPECT_THAT(platform.output.All(),
                HasSubstr("Writing wave file to " + c.wave + "... Done, 0 kb.\r\n"));
  }
  // Comparing the whole map catches an unexpected file and a changed archive as well as a missing
  // wave.
  EXPECT_EQ(platform.files.files, files_after);
  // Whichever way it ended, the cursor is back (a usage error never hid it).
  const auto cursor =
      std::find_if(platform.host.log.rbegin(), platform.host.log.rend(),
                   [](const std::string& entry) { return entry.starts_with("cursor"); });
  // The search goes backwards, so it finds the last cursor entry; an earlier hiding is fine as
  // long as a showing follows it. No entry at all is accepted too.
  if (cursor != platform.host.log.rend()) {
    EXPECT_EQ(*cursor, "cursor shown");
  }
}

// The order of the checks shows in the cases that fail twice over: gone.txt is both missing and
// misnamed and gets error 01, and no directory is made before the archive has passed. A set past
// the end is different: the number of waves is known only once the archive has been read, so 2-9
// fails with out already made. With a blank second argument the third one's directory part is used
// as it stands, data/ from data/list.txt, without being looked for or made.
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
                            .wave = "c:/music/wave1.wav"},
                    // Options, in front of the archive.
                    RunCase{.name = "ArchiveNamedLikeAnOptionIsAnArchive",
                            .paths = kPosix,
                            .args = {"-x.ras"},
                            .status = 2,
                            .red = "Error (02):\r\n\tFile is not found. - -x.ras\r\n"},
                    RunCase{.name = "OnlyWritesTheWavesOfItsSet",
                            .paths = kPosix,
                            .args = {"--only", "1", "a.ras", "out"},
                            .made = {"out"},
                            .wave = "out/wave1.wav"},
                    RunCase{.name = "OnlyPastTheEndNamesWhatTheArchiveLacks",
                            .paths = kPosix,
                            .args = {"--only", "2-9", "a.ras", "out"},
                            .status = 2,
                            .red = "Error (--only):\r\n"
                                   "\tNo wave 2-9: the archive holds 1 wave.\r\n",
                            .made = {"out"}},
                    RunCase{.name = "ListNeitherWritesNorMakesADirectory",
                            .paths = kPosix,
                            .args = {"--list", "a.ras", "out"}},
                    RunCase{.name = "ListChecksTheArchiveAsARunDoes",
                            .paths = kPosix,
                            .args = {"-l", "a.txt", "out"},
                            .status = 2,
                            .red = "Error (01):\r\n\tFile is not valid RAS file! - a.txt\r\n"},
                    RunCase{.name = "MalformedSetIsAUsageErrorBeforeAnyCheck",
                            .paths = kPosix,
                            .args = {"--only", "3,", "missing.txt", "out"},
                            .status = 2,
                            .red = "Error (usage):\r\n\t--only takes wave numbers from 1 and "
                                   "ranges N-M, separated by commas, such as 3,7-12. - 3,\r\n"},
                    RunCase{.name = "JsonWithoutListIsAUsageError",
                            .paths = kPosix,
                            .args = {"--json", "a.ras", "out"},
                            .status = 2,
                            .red = "Error (usage):\r\n\t--json goes with --list.\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A failure outside the coded errors exits with 1, where coded and usage errors exit with 2.
TEST(RunProcess, AnyOtherFailureEndsInTheReportOnTheOpenLineAndStatusOne) {
  fakes::FakePlatform platform;
  platform.arguments = {"a.ras", "out"};
  platform.files.files["a.ras"] = kArchive;
  // The archive exists and passes the checks, and fails only when it is opened.
  platform.files.open_failure = FailureKind::kCannotOpen;

  EXPECT_EQ(RunProcess(platform), 1);
  // The report continues the unfinished progress line. Its first line ends in a bare line feed and
  // its last in a carriage return and line feed, and the comparison holds both.
  EXPECT_THAT(platform.output.All(),
              testing::EndsWith("\r\n\r\nReading archive a.ras... "
                                "Exception EFOpenError in module tallowmere at 00001234.\n"
                                "Cannot open file a.ras.\r\n"));
  // The cursor is back before the report.
  EXPECT_EQ(platform.host.log.back(), "cursor shown");
  // The output directory is made before the archive is opened, and the failure does not take it
  // away again.
  EXPECT_EQ(platform.files.made_directories, Args{"out"});
}

// Where neither the system nor the command line names the executable.
TEST(RunProcess, ReportNamesTheToolsOwnModuleWhenTheSystemCannotTell) {
  fakes::FakePlatform platform;
  platform.arguments = {"a.ras"};
  platform.files.files["a.ras"] = kArchive;
  platform.files.open_failure = FailureKind::kCannotOpen;
  // The only difference that matters from the test above, which expects the same module name from
  // the fake's own setting.
  platform.process.module_name.clear();

  EXPECT_EQ(RunProcess(platform), 1);
  EXPECT_THAT(platform.output.All(),
              HasSubstr("Exception EFOpenError in module tallowmere at 00001234.\n"));
}

// The arguments are good and the archive is there, so only the output can be the cause of the
// status.
TEST(RunProcess, StandardOutputThatCannotBeWrittenEndsWithStatusOneBeforeTheChecks) {
  fakes::FakePlatform platform;
  platform.arguments = {"a.ras", "out"};
  platform.files.files["a.ras"] = kArchive;
  platform.output.kind = console::OutputKind::kUnusable;

  EXPECT_EQ(RunProcess(platform), 1);
  // Not even a part of the banner is attempted on an output that cannot be used.
  EXPECT_TRUE(platform.output.writes.empty());
  // The directory named in the arguments is still not made, which shows that the run ended before
  // it reached that check.
  EXPECT_TRUE(platform.files.made_directories.empty());
  EXPECT_EQ(platform.files.files.size(), 1u);
}

// A name from outside cannot drive the terminal: on a console its control
// characters show as '?'; in a file it keeps its exact bytes.
TEST(RunProcess, OutsideValuesAreEscapedOnAConsoleOnly) {
  // Escape, ]2; and a closing bell form the terminal sequence that sets the window title. Only the
  // first and the last byte are control characters, so only these two change on a console.
  const std::string hostile = "x\x1b]2;PWNED\a";
  for (const bool on_console : {true, false}) {
    SCOPED_TRACE(on_console ? "console" : "file");
    // A new platform for each pass, so that no output of the console pass is left when the file
    // pass is compared.
    fakes::FakePlatform platform;
    // The host's flag and the output's kind describe the same device and are set together, here
    // and in the line below.
    platform.host.is_console = on_console;
    platform.output.kind =
        on_console ? console::OutputKind::kCharacter : console::OutputKind::kOther;
    // The wrong extension makes the run quote the name at its first check, so no such file has to
    // be arranged.
    platform.arguments = {hostile + ".txt"};
    const std::string shown = on_console ? "x?]2;PWNED?" : hostile;

    EXPECT_EQ(RunProcess(platform), 2);
    EXPECT_THAT(
        platform.output.All(),
        testing::EndsWith("Error (01):\r\n\tFile is not valid RAS file! - " + shown + ".txt\r\n"));
  }
}

TEST(RunProcess, FatalReportEscapesThePathOnAConsole) {
  fakes::FakePlatform platform;
  // This sequence asks a terminal for its alternate screen. It already contains a question mark,
  // so the expected text has two: one in place of the escape character and one that was there
  // before.
  const std::string archive = "song\x1b[?1049h.ras";
  platform.arguments = {archive, "out"};
  // Stored under the unescaped name, because escaping concerns only what is shown; the run still
  // looks the file up by its exact bytes.
  platform.files.files[archive] = kArchive;
  platform.files.open_failure = FailureKind::kCannotOpen;

  EXPECT_EQ(RunProcess(platform), 1);
  // The name appears twice, in the progress line and in the report's message, and must be escaped
  // in both.
  EXPECT_THAT(platform.output.All(),
              testing::EndsWith("Reading archive song?[?1049h.ras... "
                                "Exception EFOpenError in module tallowmere at 00001234.\n"
                                "Cannot open file song?[?1049h.ras.\r\n"));
  // Standard output took the report, so it is not repeated on standard error.
  EXPECT_TRUE(platform.error_output.writes.empty());
}

// The last block of a file or a pipe leaves at the end of the run; when it
// cannot, the run has failed like any other lost line: status 1, and the
// report, which standard output cannot take either, on standard error.
TEST(RunProcess, FailedLastBlockEndsWithStatusOneAndTheReportOnStandardError) {
  // The number of blocks depends on the texts printed, so a first run that succeeds counts them
  // instead of a fixed number standing here.
  std::size_t writes = 0;
  {
    fakes::FakePlatform platform;
    platform.output.kind = console::OutputKind::kOther;
    platform.arguments = {"a.ras"};
    platform.files.files["a.ras"] = kArchive;
    // An assertion, because a count taken from a run that failed would point the injected failure
    // at the wrong write.
    ASSERT_EQ(RunProcess(platform), 0);
    writes = platform.output.writes.size();
  }
  // Set up like the counting run, so that both produce the same blocks up to the failure.
  fakes::FakePlatform platform;
  platform.output.kind = console::OutputKind::kOther;
  platform.error_output.kind = console::OutputKind::kOther;
  platform.arguments = {"a.ras"};
  platform.files.files["a.ras"] = kArchive;
  // Failures are keyed by write number, counted from 0. Had the first run made 3 writes, number 2
  // would be its last block and number 3 the one that carries the report.
  platform.output.failures[writes - 1] = 27;
  // The report goes into a fresh block, which fails as well.
  platform.output.failures[writes] = 27;

  EXPECT_EQ(RunProcess(platform), 1);
  // The injected code, 27, comes back in the message, and standard error holds the report and
  // nothing else.
  EXPECT_EQ(platform.error_output.All(),
            "Exception EInOutError in module tallowmere at 00001234.\nI/O error 27.\r\n");
}

// The counterpart of the test above: the run fails as well, but standard output still works and
// keeps the report to itself.
TEST(RunProcess, ReportThatStandardOutputTakesGoesNowhereElse) {
  fakes::FakePlatform platform;
  platform.output.kind = console::OutputKind::kOther;
  platform.arguments = {"a.ras"};
  platform.files.files["a.ras"] = kArchive;
  platform.files.open_failure = FailureKind::kCannotOpen;

  EXPECT_EQ(RunProcess(platform), 1);
  EXPECT_THAT(platform.output.All(), testing::EndsWith("Cannot open file a.ras.\r\n"));
  EXPECT_TRUE(platform.error_output.writes.empty());
  // Standard error is not even opened, which the empty list of writes alone would not show.
  EXPECT_EQ(platform.error_output.opens, 0);
}

// Here the output is unusable from the start, so the report goes to standard error without a
// single block having failed.
TEST(RunProcess, UnusableStandardOutputSendsTheReportToStandardError) {
  fakes::FakePlatform platform;
  platform.output.kind = console::OutputKind::kUnusable;
  platform.error_output.kind = console::OutputKind::kCharacter;
  // The fake holds no such file, yet no error 02 appears, because the state of the output is
  // settled before the archive is looked for.
  platform.arguments = {"a.ras"};

  EXPECT_EQ(RunProcess(platform), 1);
  // No failure code was arranged in this test, so 103 is the run's own code for an output it
  // cannot use.
  EXPECT_EQ(platform.error_output.All(),
            "Exception EInOutError in module tallowmere at 00001234.\nI/O error 103.\r\n");
}

// The path style matters here only for its slash_help flag, which decides whether /? asks for
// help.
struct RequestCase {
  const char* name;
  PathStyle paths;
  Args args;
  Request request;
};

class RequestTest : public testing::TestWithParam<RequestCase> {};

// RequestOf sees the arguments without the program's name, and anything it does not recognise is
// an ordinary run.
TEST_P(RequestTest, OnlyALoneRequestWordIsARequest) {
  EXPECT_EQ(RequestOf(GetParam().args, GetParam().paths.slash_help), GetParam().request);
}

// A request has to be the only argument: --help followed by out is a run. Letters are matched
// exactly, so -V asks for the version and -v does not, and /? stays a possible path under the
// POSIX style. An empty list is a run too, and it is the run that then shows the usage screen.
INSTANTIATE_TEST_SUITE_P(
    Cases, RequestTest,
    testing::Values(RequestCase{"LongHelp", kPosix, {"--help"}, Request::kHelp},
                    RequestCase{"ShortHelp", kPosix, {"-h"}, Request::kHelp},
                    RequestCase{"QuestionMark", kPosix, {"-?"}, Request::kHelp},
                    RequestCase{"SlashQuestionMarkOnWindows", kWindows, {"/?"}, Request::kHelp},
                    RequestCase{"SlashQuestionMarkIsAPathOnPosix", kPosix, {"/?"}, Request::kRun},
                    RequestCase{"LongVersion", kPosix, {"--version"}, Request::kVersion},
                    RequestCase{"ShortVersion", kWindows, {"-V"}, Request::kVersion},
                    RequestCase{"TrimmedLikeEveryArgument", kPosix, {" --help\t"}, Request::kHelp},
                    RequestCase{"NotAlone", kPosix, {"--help", "out"}, Request::kRun},
                    RequestCase{"CaseMatters", kPosix, {"-H"}, Request::kRun},
                    RequestCase{"LowerCaseVIsNoVersion", kPosix, {"-v"}, Request::kRun},
                    RequestCase{"NoArguments", kPosix, {}, Request::kRun}),
    [](const auto& info) { return std::string(info.param.name); });

// Takes the screen of a run without arguments as its reference, so the shared part can be reworded
// without changing this test.
TEST(RunProcess, HelpShowsTheBannerAndUsageScreenLikeNoArgumentsThenTheOptions) {
  fakes::FakePlatform without_arguments;
  ASSERT_EQ(RunProcess(without_arguments), 0);
  fakes::FakePlatform platform;
  platform.arguments = {"--help"};

  EXPECT_EQ(RunProcess(platform), 0);
  const std::string usage = without_arguments.output.All();
  EXPECT_THAT(usage, HasSubstr("USAGE: tallowmere.exe [ras_file]"));
  // The screen without arguments leaves the options out; only --help adds them.
  EXPECT_THAT(usage, testing::Not(HasSubstr("--list")));
  // An assertion, since the substr below would throw if the help text were shorter than the usage
  // screen.
  ASSERT_THAT(platform.output.All(), testing::StartsWith(usage));
  // Compares everything after the shared part, so the options block must also be the last thing
  // printed.
  EXPECT_EQ(platform.output.All().substr(usage.size()),
            "\r\n\r\n<********************* Options **********************>\r\n\r\n"
            "   -l, --list   List the waves a run would write, and write nothing.\r\n"
            "   --json       With --list: one JSON object per wave, then one of the totals.\r\n"
            "   --only SET   Write (or list) only the waves numbered in SET, such as 3,7-12.\r\n"
            "   --           Ends the options, which come before ras_file.\r\n");
  // Both ways of reaching the screen set the same window titles in the same order.
  EXPECT_EQ(platform.host.titles, without_arguments.host.titles);
}

TEST(RunProcess, ListShowsNoBannerOnlyTheTableWithItsProgressInTheTitle) {
  fakes::FakePlatform platform;
  platform.arguments = {"--list", "a.ras"};
  platform.files.files["a.ras"] = kArchive;

  EXPECT_EQ(RunProcess(platform), 0);
  // Two spaces part the columns, as in the aligned console form; a redirected listing would have
  // tabs here.
  EXPECT_THAT(platform.output.In(console::kGreen), HasSubstr("#  offset  bytes"));
  EXPECT_THAT(platform.output.All(), testing::Not(HasSubstr("Quillfen")));
  // Without an output directory the prefix is empty and the name stands alone.
  EXPECT_THAT(platform.output.All(), HasSubstr("wave1.wav\r\n"));
  // Calling front on an empty vector is undefined, so the test stops here if no title was set.
  ASSERT_FALSE(platform.host.titles.empty());
  // The first title is already one of progress, so no banner title came before it.
  EXPECT_EQ(platform.host.titles.front(), ProgressTitle(1, kArchive.size()));
}

// A usage error is found while the options are read, before the banner, the window title and the
// checks of the archive.
TEST(RunProcess, UsageErrorShowsNothingElse) {
  fakes::FakePlatform platform;
  platform.arguments = {"--only", "9-3", "a.ras"};

  EXPECT_EQ(RunProcess(platform), 2);
  // Compares the whole output, so a banner before the error would fail the test. The range is
  // quoted as it was typed, 9-3, and is not turned round.
  EXPECT_EQ(platform.output.All(),
            "Error (usage):\r\n\t--only takes a range from its lower number to its higher, such "
            "as 7-12. - 9-3\r\n");
  // No title was set, so the console's own one is left as it was.
  EXPECT_TRUE(platform.host.titles.empty());
}

TEST(RunProcess, VersionIsOneLineAndNothingElse) {
  fakes::FakePlatform platform;
  platform.arguments = {"--version"};

  EXPECT_EQ(RunProcess(platform), 0);
  // The exact comparison leaves no room for a banner or a blank line, which keeps the line easy
  // for a script to read.
  EXPECT_EQ(platform.output.All(), VersionLine() + "\r\n");
  // The version itself comes from the build; the end-to-end test holds it
  // against project().
  EXPECT_THAT(VersionLine(), testing::StartsWith("tallowmere "));
  EXPECT_TRUE(platform.host.titles.empty());
  EXPECT_TRUE(platform.host.log.empty());  // no cursor, no colour
}

}  // namespace
}  // namespace tallowmere
