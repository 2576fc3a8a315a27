/*
 * Checks how ParseRunState turns an argument list and a path style into a directory and a prefix
 * for wave names. One table drives a single test body: a row gives the arguments and the style,
 * and the parsed state must match both expected values. The two results are compared separately
 * because they differ: the directory keeps the trimmed text of argument 2, while the prefix may
 * gain a separator or come from argument 3 with no directory set.
 */
#include "tallowmere/cli/run_state.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tallowmere {
namespace {

using Args = std::vector<std::string>;

struct PrefixCase {
  // Becomes the last part of the test's name, so it must be unique in the table and hold nothing
  // but letters, digits and underscores.
  const char* name;
  PathStyle paths;
  // Starts at the archive, without a program name: args[1] is what the table's comments call
  // argument 2.
  Args args;
  // Empty when argument 2 is absent or blank, even where argument 3 gives a prefix such as
  // "data/".
  std::optional<std::string> directory;  // found or made before extracting
  std::string prefix;
};

class RunStateTest : public testing::TestWithParam<PrefixCase> {};

TEST_P(RunStateTest, FollowsThePathRules) {
  const RunState run = ParseRunState(GetParam().args, GetParam().paths);
  EXPECT_EQ(run.directory, GetParam().directory);
  EXPECT_EQ(run.wave_prefix, GetParam().prefix);
}

const PathStyle kPosix = PosixPathStyle();
const PathStyle kWindows = WindowsPathStyle();

// Trimming takes control characters as well as blanks: " \tmusic \x1f" gives "music". On Windows
// the two uses of a forward slash differ: "c:/music/" already ends a prefix and gains nothing, but
// argument 3 is not cut there, so "c:/data/list.txt" leaves just "c:". A lone "c:" stays as it is,
// since "c:\\" would mean the drive's root instead of its current directory.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunStateTest,
    testing::Values(
        // Argument 2 absent: the current directory.
        PrefixCase{"NoSecondArgument", kPosix, {"a.ras"}, std::nullopt, ""},
        // Argument 2 present: trimmed, and a separator added when it lacks one.
        PrefixCase{"DirectoryWithItsSeparator", kPosix, {"a.ras", "music/"}, "music/", "music/"},
        PrefixCase{"DirectoryWithoutSeparator", kPosix, {"a.ras", "music"}, "music", "music/"},
        PrefixCase{
            "TrimmedBeforeTheSeparator", kPosix, {"a.ras", " \tmusic \x1f"}, "music", "music/"},
        PrefixCase{"ParentFolder", kPosix, {"a.ras", ".."}, "..", "../"},
        PrefixCase{
            "BackslashIsNoSeparatorOnPosix", kPosix, {"a.ras", "music\\"}, "music\\", "music\\/"},
        PrefixCase{
            "ThirdArgumentIgnored", kPosix, {"a.ras", "out", "data/list.txt"}, "out", "out/"},
        // Argument 2 blank: argument 3's directory part, as it is.
        PrefixCase{"BlankTakesTheThirdsDirectoryPart",
                   kPosix,
                   {"a.ras", "   ", "data/list.txt"},
                   std::nullopt,
                   "data/"},
        PrefixCase{"ThirdTakenUntrimmed",
                   kPosix,
                   {"a.ras", " ", " data/list.txt"},
                   std::nullopt,
                   " data/"},
        PrefixCase{"ThirdWithoutADirectory", kPosix, {"a.ras", " ", "list.txt"}, std::nullopt, ""},
        PrefixCase{"BlankWithoutAThird", kPosix, {"a.ras", "\t"}, std::nullopt, ""},
        // Windows: backslash and colon end a prefix, and so does a forward slash.
        PrefixCase{"WindowsDirectoryGetsABackslash",
                   kWindows,
                   {"a.ras", "c:\\music"},
                   "c:\\music",
                   "c:\\music\\"},
        PrefixCase{"WindowsDriveAlone", kWindows, {"a.ras", "c:"}, "c:", "c:"},
        PrefixCase{"WindowsForwardSlashEndsAPrefix",
                   kWindows,
                   {"a.ras", "c:/music/"},
                   "c:/music/",
                   "c:/music/"},
        PrefixCase{"WindowsForwardSlashesInside",
                   kWindows,
                   {"a.ras", "c:/music"},
                   "c:/music",
                   "c:/music\\"},
        PrefixCase{"WindowsThirdsDirectoryPart",
                   kWindows,
                   {"a.ras", " ", "c:\\data\\list.txt"},
                   std::nullopt,
                   "c:\\data\\"},
        PrefixCase{"WindowsThirdCutOnlyAtBackslashOrColon",
                   kWindows,
                   {"a.ras", " ", "c:/data/list.txt"},
                   std::nullopt,
                   "c:"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tallowmere
