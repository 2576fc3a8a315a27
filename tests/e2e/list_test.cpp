// --list, --json and --only on the built tool: the list of an archive of many
// formats row by row, the waves --only writes, the numbers it names past the
// archive's last, the usage errors, and what a list leaves on disk (nothing).

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "archive_kinds.h"
#include "e2e_support.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// What the list tells of each wave of fixture::FormatsArchive, in order,
// besides where it lies (from the builder).
struct FormatRow {
  // Every field is text compared byte for byte with the tool's output, so "0.500" must keep its
  // three decimals and "-" stands where the list has nothing to tell.
  const char* format;
  const char* channels;
  const char* rate;
  const char* bits;
  const char* duration;
};

// Row i describes wave i + 1, so the order must follow the builder's. The table's size also serves
// as the number of the last wave, the one expected to be "cut"; adding a row moves that mark.
constexpr FormatRow kFormatRows[] = {
    {"PCM", "1", "8000", "16", "0.500"},
    {"IEEE float", "2", "22050", "32", "0.100"},
    {"MS ADPCM", "1", "22050", "4", "1.000"},
    {"PCM", "6", "48000", "16", "0.100"},
    {"-", "-", "-", "-", "-"},
    {"-", "-", "-", "-", "-"},
    {"0xBEEF", "0", "0", "0", "-"},
    {"PCM", "2", "16000", "16", "0.343"},
};
// The sum of the durations above: 0.500 + 0.100 + 1.000 + 0.100 + 0.343. Rows showing "-" add
// nothing.
constexpr const char* kTotalDuration = "2.043";

// The "0x" is written as plain text because std::uppercase would turn a prefix made by
// std::showbase into "0X". 48879 gives "0xBEEF".
std::string Hex(std::uint64_t value) {
  std::ostringstream text;
  text << "0x" << std::uppercase << std::hex << value;
  return text.str();
}

// A value as a tab-separated row writes it: tabs, line ends and backslashes
// escaped, so that the row stays one.
std::string Escaped(std::string_view value) {
  // One pass over the input, appending to a separate string, keeps the backslash an escape brings
  // in from being escaped again.
  std::string escaped;
  for (const char c : value) {
    if (c == '\t')
      escaped += "\\t";
    else if (c == '\r')
      escaped += "\\r";
    else if (c == '\n')
      escaped += "\\n";
    else if (c == '\\')
      escaped += "\\\\";
    else
      escaped += c;
  }
  return escaped;
}

// The rows the list of the formats archive prints when redirected, with the
// names under `prefix`, the waves `numbers` (from 1) only.
std::vector<std::string> ExpectedRows(const fixture::ArchiveBuilder& archive,
                                      std::string_view prefix,
                                      const std::vector<std::size_t>& numbers) {
  // Each number must lie from 1 to the table's size, since both lookups below use it unchecked as
  // number - 1. Rows come out in the order the numbers are given, so callers pass them ascending,
  // as the tool prints them.
  std::vector<std::string> rows;
  for (const std::size_t number : numbers) {
    const fixture::PlacedWave& wave = archive.waves()[number - 1];
    const FormatRow& row = kFormatRows[number - 1];
    // Only the archive's last wave is expected to run past the end of the data, whichever waves
    // were asked for.
    const bool cut = number == std::size(kFormatRows);
    // Only the prefix goes through Escaped: "wave", the number and ".wav" hold nothing to escape.
    // The number is not padded.
    rows.push_back(std::to_string(number) + "\t" + Hex(wave.offset) + "\t" +
                   std::to_string(wave.length) + "\t" + (cut ? "cut" : "whole") + "\t" +
                   row.format + "\t" + row.channels + "\t" + row.rate + "\t" + row.bits + "\t" +
                   row.duration + "\t" + Escaped(prefix) + "wave" + std::to_string(number) +
                   ".wav");
  }
  return rows;
}

// Splits at "\r\n" only, so a lone '\n' or '\r' stays inside its line and shows up in a
// comparison. Empty text gives no lines at all.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  // Text that ends in "\r\n" leaves start at its size, so no empty last line is added. Otherwise
  // the rest is kept with a mark that makes an exact comparison fail: "a\r\nb" gives "a" and "b
  // (no line end)".
  if (start < text.size())
    lines.push_back(text.substr(start) + " (no line end)");
  return lines;
}

// Ten columns, in the same order as ExpectedRows joins its values; the two must change together.
constexpr const char* kHeader =
    "#\toffset\tbytes\tend\tformat\tchannels\trate\tbits\tduration\tname";

// GoogleTest builds a new fixture object for each test, so a test may rename the archive or add
// files without touching the next one.
class ListTest : public testing::Test {
 protected:
  void SetUp() override { archive_.WriteTo((dir_.path() / "formats.ras").string()); }

  TempFolder dir_;
  // Kept beside the file on disk because the expected offsets, lengths and bytes are taken from
  // it, not from the tool's output.
  const fixture::ArchiveBuilder archive_ = fixture::FormatsArchive();
};

TEST_F(ListTest, ListsEveryWaveRowByRowThenTheTotals) {
  const ToolRun run = RunIn(dir_.path(), {"--list", "formats.ras"});
  EXPECT_EQ(run.exit_code, 0);
  const std::vector<std::string> lines = LinesOf(run.out);
  // An ASSERT, since the lines are indexed below and too short an output must end the test here.
  // Eight rows, the header and the total make 10.
  ASSERT_EQ(lines.size(), std::size(kFormatRows) + 2) << run.out;
  EXPECT_EQ(lines.front(), kHeader);
  const std::vector<std::string> rows = ExpectedRows(archive_, "", {1, 2, 3, 4, 5, 6, 7, 8});
  for (std::size_t i = 0; i < rows.size(); ++i)
    EXPECT_EQ(lines[i + 1], rows[i]) << "row " << i + 1;
  // The byte total counts every wave, including those without a known format or duration and the
  // cut one.
  std::uint64_t bytes = 0;
  for (const auto& wave : archive_.waves())
    bytes += wave.length;
  EXPECT_EQ(lines.back(),
            "Total 8 waves, " + std::to_string(bytes) + " bytes, " + kTotalDuration + " seconds.");
}

// The set is given out of order, yet the rows must come in archive order: 1, 2, 8. The output
// folder only changes the names shown.
TEST_F(ListTest, ShortNameOutputDirectoryAndOnlyShowTheSameRows) {
  const ToolRun run = RunIn(dir_.path(), {"-l", "--only", "8,1-2", "formats.ras", "out"});
  EXPECT_EQ(run.exit_code, 0);
  const std::vector<std::string> rows = ExpectedRows(archive_, WithSeparator("out"), {1, 2, 8});
  const std::uint64_t bytes =
      archive_.waves()[0].length + archive_.waves()[1].length + archive_.waves()[7].length;
  std::string expected = std::string(kHeader) + "\r\n";
  for (const std::string& row : rows)
    expected += row + "\r\n";
  // 0.500 + 0.100 + 0.343 seconds. Comparing the whole output also proves that a list prints no
  // banner.
  expected += "Total 3 waves, " + std::to_string(bytes) + " bytes, 0.943 seconds.\r\n";
  EXPECT_EQ(run.out, expected);
}

// A directory's name may hold tabs and line ends (POSIX): each wave is still
// one row, whose name reads back to the bytes.
TEST_F(ListTest, NamesWithTabsAndLineEndsKeepOneRowPerWave) {
  // Windows forbids tabs and line ends in names, so there only the backslash, its separator, is
  // left to escape.
  const std::string folder = IsWindows() ? "a\\b c" : "a\tb\nc\rd\\e";
  const ToolRun run = RunIn(dir_.path(), {"--list", "--only", "1,8", "formats.ras", folder});
  EXPECT_EQ(run.exit_code, 0);
  const std::vector<std::string> lines = LinesOf(run.out);
  // Header, two rows and total. The folder's '\n' and '\r' are not next to each other, so LinesOf
  // would not split at them; the comparisons of whole rows below are what catch an unescaped one.
  ASSERT_EQ(lines.size(), 4u) << run.out;
  EXPECT_EQ(lines[1], ExpectedRows(archive_, WithSeparator(folder), {1})[0]);
  EXPECT_EQ(lines[2], ExpectedRows(archive_, WithSeparator(folder), {8})[0]);
  // The last tab starts the name column only because tabs within the name are escaped. The
  // expected text is spelled out here so that Escaped itself is checked too.
  const std::string name = lines[2].substr(lines[2].rfind('\t') + 1);
  EXPECT_EQ(name, IsWindows() ? "a\\\\b c\\\\wave8.wav" : "a\\tb\\nc\\rd\\\\e/wave8.wav");
}

TEST_F(ListTest, OneWaveIsOneWaveInTheTotal) {
  const ToolRun run = RunIn(dir_.path(), {"--list", "--only", "2", "formats.ras"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(LinesOf(run.out).back(), "Total 1 wave, " + std::to_string(archive_.waves()[1].length) +
                                         " bytes, 0.100 seconds.");
}

// --only naming waves past the archive's last: what it has is written (or
// listed), then the numbers it lacks are named with the count it holds, and
// the status is 2, as a copy fails for a missing source among several.
TEST_F(ListTest, OnlyPastTheEndWritesWhatTheArchiveHasThenNamesTheRest) {
  // The missing numbers are sorted and joined into ranges, however they were asked for: "20,7-10"
  // lacks 9, 10 and 20, named as "9-10,20".
  const std::string lacking =
      "Error (--only):\r\n\tNo wave 9-10,20: the archive holds 8 waves.\r\n";
  const ToolRun run = RunIn(dir_.path(), {"--only", "20,7-10", "formats.ras", "out"});
  EXPECT_EQ(run.exit_code, 2);
  const std::vector<NumberedWave> written = {{7, archive_.waves()[6].length},
                                             {8, archive_.waves()[7].length}};
  EXPECT_EQ(run.out, std::string(kBanner) +
                         NumberedExtractionOutput("formats.ras", archive_.size(),
                                                  WithSeparator("out"), written) +
                         lacking);
  EXPECT_EQ(Entries(dir_.path() / "out"), (std::vector<std::string>{"wave7.wav", "wave8.wav"}));
  EXPECT_EQ(ReadFile(dir_.path() / "out" / "wave8.wav"), WaveBytes(archive_, 8));

  const ToolRun listed = RunIn(dir_.path(), {"--list", "--only", "20,7-10", "formats.ras"});
  EXPECT_EQ(listed.exit_code, 2);
  std::string expected = std::string(kHeader) + "\r\n";
  for (const std::string& row : ExpectedRows(archive_, "", {7, 8}))
    expected += row + "\r\n";
  // Wave 7 has no duration, so the 0.343 seconds are wave 8's alone. The error follows the totals
  // on the same output stream.
  expected += "Total 2 waves, " + std::to_string(written[0].length + written[1].length) +
              " bytes, 0.343 seconds.\r\n" + lacking;
  EXPECT_EQ(listed.out, expected);
}

TEST_F(ListTest, OnlyWhollyPastTheEndWritesNothingAndSaysSo) {
  const ToolRun run = RunIn(dir_.path(), {"--only", "9", "formats.ras", "out"});
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_EQ(run.out,
            std::string(kBanner) +
                NumberedExtractionOutput("formats.ras", archive_.size(), WithSeparator("out"), {}) +
                "Error (--only):\r\n\tNo wave 9: the archive holds 8 waves.\r\n");
  EXPECT_EQ(Entries(dir_.path() / "out"), std::vector<std::string>{});
  // With no wave to show, the header and a total of zero still come before the error.
  const ToolRun listed = RunIn(dir_.path(), {"--list", "--only", "99", "formats.ras"});
  EXPECT_EQ(listed.exit_code, 2);
  EXPECT_EQ(listed.out, std::string(kHeader) +
                            "\r\nTotal 0 waves, 0 bytes, 0.000 seconds.\r\n"
                            "Error (--only):\r\n\tNo wave 99: the archive holds 8 waves.\r\n");
}

// The status a shell gives a program of a pipeline killed by SIGPIPE, as
// `cat big | head -1` leaves `cat`.
constexpr int kKilledByPipeSignal = 128 + 13;

// A list whose reader has gone ends as a pipeline's programs end there: no
// report, and the status of SIGPIPE. An extraction reports what it could not
// write (FatalReport).
TEST_F(ListTest, AListWhoseReaderHasGoneEndsWithoutAReportAsAPipelineDoes) {
  if (IsWindows())
    GTEST_SKIP() << "a pipe's reader going kills a POSIX program only";
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--list", "formats.ras"},
        std::vector<std::string>{"--list", "--json", "formats.ras"}}) {
    // args[1] tells the two runs apart: "formats.ras" for the plain list, "--json" for the other.
    SCOPED_TRACE(args[1]);
    RunOptions options;
    options.tool = ToolPath();
    options.cwd = dir_.path();
    options.args = args;
    options.stdout_mode = StdoutMode::kBrokenPipe;
    const ToolRun run = RunTool(options);
    EXPECT_EQ(run.exit_code, kKilledByPipeSignal);
    EXPECT_EQ(run.err, "");
  }
}

// `--list | head -1` in a shell, on a list longer than a pipe holds: the
// first row arrives, the list ends when head has gone.
TEST_F(ListTest, AListReadByHeadEndsWhenHeadHasItsLine) {
  if (IsWindows())
    GTEST_SKIP() << "a POSIX shell's pipeline";
  // Each entry is a RIFF header whose little-endian size, 4, covers just the word WAVE. The
  // explicit length 12 is needed because the literal holds zero bytes, at which a plain conversion
  // would stop. The 4000 rows need to average only 17 bytes to pass the 65536 a Linux pipe holds
  // by default.
  std::string many;
  for (int i = 0; i < 4000; ++i)
    many += std::string("RIFF\x04\0\0\0WAVE", 12);
  WriteFile(dir_.path() / "many.ras", many);
  RunOptions options;
  options.tool = "/bin/bash";
  options.cwd = dir_.path();
  // Without pipefail the shell would return the status of head, which is 0, and hide how the tool
  // ended.
  options.args = {"-c", "set -o pipefail; '" + ToolPath().string() + "' --list many.ras | head -1"};
  const ToolRun run = RunTool(options);
  EXPECT_EQ(run.out, std::string(kHeader) + "\r\n");
  EXPECT_EQ(run.exit_code, kKilledByPipeSignal);
  EXPECT_EQ(run.err, "");
}

TEST_F(ListTest, LeavesNoFileOrFolderBehind) {
  // Taken after SetUp, so it already holds the archive. Both runs are compared with this one
  // state, and both name a folder "out" that does not exist and must not appear.
  const Tree before = TreeOf(dir_.path());
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--list", "formats.ras", "out"},
        std::vector<std::string>{"--list", "--json", "formats.ras", "out"}}) {
    const ToolRun run = RunIn(dir_.path(), args);
    EXPECT_EQ(run.exit_code, 0) << args[1];
    EXPECT_EQ(FirstDifference(before, TreeOf(dir_.path())), "") << args[1];
  }
}

TEST_F(ListTest, ListsFromAReadOnlyFolder) {
  const fs::path folder = dir_.path() / "read-only";
  fs::create_directory(folder);
  fs::copy_file(dir_.path() / "formats.ras", folder / "formats.ras");
  // Must follow the copy, which needs write permission. Read lets the folder be listed and exec
  // lets files in it be reached. The super-user is not held back by these bits, so there only the
  // comparison of the trees counts.
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
  const Tree before = TreeOf(folder);
  const ToolRun run = RunIn(folder, {"--list", "formats.ras", "out"});
  const Tree after = TreeOf(folder);
  // Restored once the second tree is taken, because on POSIX removing a file needs write
  // permission on its folder.
  fs::permissions(folder, fs::perms::owner_all);

  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(LinesOf(run.out).size(), std::size(kFormatRows) + 2) << run.out;
  EXPECT_EQ(FirstDifference(before, after), "");
}

TEST_F(ListTest, OnlyWritesTheWavesOfItsSetUnderTheirOwnNumbers) {
  const ToolRun run = RunIn(dir_.path(), {"--only", "2,5-6", "formats.ras", "out"});
  EXPECT_EQ(run.exit_code, 0);
  std::vector<NumberedWave> written;
  // Starting from the tree before the run and adding only what should appear makes a stray file or
  // a changed archive fail as well. A folder's key ends in "/" and has an empty value.
  Tree expected = TreeOf(dir_.path());
  expected["out/"] = "";
  // Waves 5 and 6 show only dashes in a list, but are still written byte for byte.
  for (const std::uint64_t number : {2, 5, 6}) {
    written.push_back({number, archive_.waves()[number - 1].length});
    expected["out/wave" + std::to_string(number) + ".wav"] = WaveBytes(archive_, number);
  }
  EXPECT_EQ(run.out,
            std::string(kBanner) + NumberedExtractionOutput("formats.ras", archive_.size(),
                                                            WithSeparator("out"), written));
  EXPECT_EQ(FirstDifference(expected, TreeOf(dir_.path())), "");
}

// A first argument with a leading dash that is no known option is taken as the archive's name.
TEST_F(ListTest, AnArchiveNamedLikeAnOptionIsExtractedAsBefore) {
  fs::rename(dir_.path() / "formats.ras", dir_.path() / "-x.ras");
  const ToolRun run = RunIn(dir_.path(), {"-x.ras", "out"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out,
            std::string(kBanner) + ExtractionOutput("-x.ras", archive_.size(), WithSeparator("out"),
                                                    WaveLengths(archive_)));
  // After "--" it is no option either.
  const ToolRun listed = RunIn(dir_.path(), {"--list", "--", "-x.ras"});
  EXPECT_EQ(listed.exit_code, 0);
  EXPECT_EQ(LinesOf(listed.out).size(), std::size(kFormatRows) + 2) << listed.out;
}

struct UsageErrorCase {
  // Becomes part of the test's name, so it may hold only letters, digits and underscores, and must
  // be unique.
  const char* name;
  std::vector<std::string> args;
  // The line after the heading, without its tab and line end. Where the set itself is at fault, it
  // ends with " - " and the set as given.
  std::string detail;
};

// GoogleTest finds this by argument-dependent lookup and shows the case's name in place of the
// struct's raw bytes.
void PrintTo(const UsageErrorCase& c, std::ostream* os) {
  *os << c.name;
}

class UsageErrorTest : public testing::TestWithParam<UsageErrorCase> {};

// The exact comparison rules out a banner before the error, and the folder's entries show that
// "out" was not created even where the arguments name it.
TEST_P(UsageErrorTest, IsReportedAloneWithStatusTwoBeforeAnythingIsWritten) {
  TempFolder dir;
  fixture::FormatsArchive().WriteTo((dir.path() / "formats.ras").string());
  const ToolRun run = RunIn(dir.path(), GetParam().args);
  EXPECT_EQ(run.out, "Error (usage):\r\n\t" + GetParam().detail + "\r\n");
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"formats.ras"});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UsageErrorTest,
    testing::Values(
        UsageErrorCase{
            "OnlyWithoutSet", {"--only"}, "--only needs a set of wave numbers, such as 3,7-12."},
        UsageErrorCase{"EmptySet",
                       {"--only", ",", "formats.ras", "out"},
                       "--only needs a set of wave numbers, such as 3,7-12. - ,"},
        UsageErrorCase{"MalformedSet",
                       {"--only", "3,x", "formats.ras", "out"},
                       "--only takes wave numbers from 1 and ranges N-M, separated by commas, "
                       "such as 3,7-12. - 3,x"},
        UsageErrorCase{"ReversedSet",
                       {"--list", "--only", "12-7", "formats.ras"},
                       "--only takes a range from its lower number to its higher, such as 7-12. "
                       "- 12-7"},
        UsageErrorCase{
            "JsonWithoutList", {"--json", "formats.ras", "out"}, "--json goes with --list."},
        UsageErrorCase{"ListWithoutArchive", {"--list"}, "No ras_file after the options."}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
