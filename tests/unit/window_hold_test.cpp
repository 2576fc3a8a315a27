// The end of a run in a console window that goes with the process: when it
// waits for a key, and what the run has written by then.

#include "tallowmere/cli/window_hold.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes.h"
#include "support/riff_bytes.h"
#include "tallowmere/cli/run_driver.h"

namespace tallowmere {
namespace {

using testing::EndsWith;

const std::string kPrompt = "Press any key to close this window.\r\n";

// Alone on a console made for it, the keyboard on standard input: a double
// click on the tool, or an archive dropped on it.
constexpr ConsoleOrigin kStartedByExplorer = {
    .console_processes = 1, .started_by_a_program = true, .input_is_console = true};

struct OriginCase {
  const char* name;
  ConsoleOrigin origin;
  bool closes;
};

class WindowClosesWithProcessTest : public testing::TestWithParam<OriginCase> {};

TEST_P(WindowClosesWithProcessTest, OnlyAConsoleMadeForTheProcessAloneWithItsKeyboard) {
  EXPECT_EQ(WindowClosesWithProcess(GetParam().origin), GetParam().closes);
}

INSTANTIATE_TEST_SUITE_P(
    Origins, WindowClosesWithProcessTest,
    testing::Values(
        OriginCase{"StartedByExplorer", kStartedByExplorer, true},
        // A shell or a batch file shares its console with the tool.
        OriginCase{"FromAShell",
                   {.console_processes = 2, .started_by_a_program = true, .input_is_console = true},
                   false},
        OriginCase{"FromABatchFile",
                   {.console_processes = 3, .started_by_a_program = true, .input_is_console = true},
                   false},
        OriginCase{
            "NoConsole",
            {.console_processes = 0, .started_by_a_program = true, .input_is_console = false},
            false},
        // Under Wine, started from a Unix shell: alone, but on the shell's terminal.
        OriginCase{
            "FromOutsideTheSystem",
            {.console_processes = 1, .started_by_a_program = false, .input_is_console = true},
            false},
        OriginCase{
            "InputRedirected",
            {.console_processes = 1, .started_by_a_program = true, .input_is_console = false},
            false},
        OriginCase{"PosixTerminal", ConsoleOrigin{}, false}),
    [](const testing::TestParamInfo<OriginCase>& info) { return std::string(info.param.name); });

// Every end of a run: the usage screen, a coded error, an extraction, the
// fatal report. The prompt is the last line, the key is awaited after it, and
// the exit status is the run's own.
struct EndCase {
  const char* name;
  std::vector<std::string> args;
  bool archive_opens;
  int status;
  std::string last_line_before_prompt;
};

class HeldWindowTest : public testing::TestWithParam<EndCase> {};

TEST_P(HeldWindowTest, EveryEndShowsThePromptLastThenWaitsForAKey) {
  const EndCase& c = GetParam();
  fakes::FakePlatform platform;
  platform.window.origin = kStartedByExplorer;
  platform.arguments = c.args;
  platform.files.files["a.ras"] = test_support::Wave(20);
  if (!c.archive_opens)
    platform.files.open_failure = FailureKind::kCannotOpen;

  EXPECT_EQ(RunProcess(platform), c.status);
  const std::string all = platform.output.All();
  EXPECT_THAT(all, EndsWith(c.last_line_before_prompt + kPrompt));
  ASSERT_EQ(platform.window.output_at_each_key.size(), 1u);
  EXPECT_EQ(platform.window.output_at_each_key[0], all);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, HeldWindowTest,
    testing::Values(
        EndCase{"Usage", {}, true, 0, "   quillfen@example.org\r\n"},
        EndCase{
            "CodedError", {"music.txt"}, true, 2, "\tFile is not valid RAS file! - music.txt\r\n"},
        EndCase{"Extraction",
                {"a.ras"},
                true,
                0,
                "Total 1 files extracted. About 0 kb total size.\r\n\r\n"},
        EndCase{"FatalReport", {"a.ras"}, false, 1, "Cannot open file a.ras.\r\n"}),
    [](const testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

TEST(HeldWindow, NoPromptAndNoKeyWhereTheWindowStays) {
  fakes::FakePlatform platform;
  platform.window.origin = kStartedByExplorer;
  platform.window.origin.console_processes = 2;

  EXPECT_EQ(RunProcess(platform), 0);
  EXPECT_THAT(platform.output.All(), EndsWith("   quillfen@example.org\r\n"));
  EXPECT_TRUE(platform.window.output_at_each_key.empty());
}

// A prompt nobody can read waits for nothing, and the run keeps its status.
TEST(HeldWindow, NoKeyAwaitedWhenThePromptCannotBeWritten) {
  fakes::FakePlatform platform;
  platform.window.origin = kStartedByExplorer;
  platform.output.kind = console::OutputKind::kUnusable;

  EXPECT_EQ(RunProcess(platform), 1);
  EXPECT_TRUE(platform.window.output_at_each_key.empty());
}

}  // namespace
}  // namespace tallowmere
