#include <gtest/gtest.h>

#include "archive_builder.h"
#include "e2e_support.h"
#include "wave_maker.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// The tool splits its raw command line by its own rules, not the C runtime's:
// these runs hand it exact command lines and check what it made of them.
struct RawCase {
  const char* name;
  // Everything after the quoted program name, as the tool receives it.
  std::string raw_arguments;
  // Non-empty: the archive path the tool must read, and the prefix its waves
  // must get. Empty: the run ends in the coded error of `error_detail`.
  std::string archive_shown;
  std::string shown_dir;
  std::string error_detail;
};

class RawCommandLineTest : public testing::TestWithParam<RawCase> {};

fixture::ArchiveBuilder OneWave() {
  fixture::ArchiveBuilder builder;
  builder.Junk(30).Wave(fixture::MakePcmWave(600)).Junk(30);
  return builder;
}

TEST_P(RawCommandLineTest, SplitsByTheToolsOwnRules) {
  const RawCase& c = GetParam();
  TempFolder dir;
  const fixture::ArchiveBuilder builder = OneWave();
  fs::create_directory(dir / "my dir");
  builder.WriteTo((dir / "a.ras").string());
  builder.WriteTo((dir / "my dir" / "a.ras").string());

  RunOptions options;
  options.tool = ToolPath();
  options.cwd = dir.path();
  options.raw_arguments = c.raw_arguments;
  const ToolRun run = RunTool(options);

  if (c.archive_shown.empty()) {
    EXPECT_EQ(run.out, std::string(kBanner) + "Error (01):\r\n" + c.error_detail + "\r\n");
    EXPECT_EQ(run.exit_code, 2);
  } else {
    EXPECT_EQ(run.out,
              std::string(kBanner) + ExtractionOutput(c.archive_shown, builder.size(), c.shown_dir,
                                                      {builder.waves()[0].length}));
    EXPECT_EQ(ReadFile(dir / (c.shown_dir + "wave1.wav")).size(), builder.waves()[0].length);
    EXPECT_EQ(run.exit_code, 0);
  }
  EXPECT_EQ(run.err, "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RawCommandLineTest,
    testing::Values(
        // Under the C runtime's rules "" is an empty argument that keeps its place.
        RawCase{"StandalonePairsAreSkipped", R"( "" a.ras "" "" out)", "a.ras", "out\\", ""},
        // Blanks in quotes are one argument, trimmed to nothing: not the usage screen.
        RawCase{"QuotedStretchOfBlanks", R"( "   ")", "", "", "\tFile is not valid RAS file! - "},
        // The C runtime would read \" as a quote inside the argument.
        RawCase{"BackslashBeforeClosingQuoteThenMoreText", R"( "my dir\"a.ras out)",
                "my dir\\a.ras", "out\\", ""},
        RawCase{"QuotedDirectoryEndingInBackslash", R"( a.ras "new dir\" more)", "a.ras",
                "new dir\\", ""},
        RawCase{"QuotedPathEndingInBackslashEndsAtItsQuote", R"( "my dir\" a.ras)", "", "",
                "\tFile is not valid RAS file! - my dir\\"},
        RawCase{"TabsAndControlCharactersSeparate", "\ta.ras\x01\x1fout\x0b", "a.ras", "out\\",
                ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
