/*
 * Runs the tool on arguments it must refuse and checks the refusal from outside. Each table row
 * prepares a temporary folder, the tool runs inside it, and the whole standard output, the empty
 * standard error, exit code 2 and the folder's final listing are compared with the row. The rows
 * also pin the order of the checks: extension, then the archive's existence, then the output
 * directory. A separate test shows that a very old file date does not stop an extraction.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "archive_builder.h"
#include "e2e_support.h"
#include "wave_maker.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

std::string ErrorReport(int code, std::string_view detail) {
  // The empty first slot lets codes 1 to 3 serve as indexes directly; nothing checks the bounds,
  // so a new code needs its heading here first.
  const char* heading[] = {"", "Error (01):", "Error (02):", "Error (03):"};
  return std::string(kBanner) + heading[code] + "\r\n" + std::string(detail) + "\r\n";
}

struct CodedErrorCase {
  const char* name;
  std::function<void(const fs::path&)> arrange;
  std::vector<std::string> args;
  int code;
  std::string detail;
  std::vector<std::string> entries_after;  // of the test folder, sorted
};

class CodedErrorTest : public testing::TestWithParam<CodedErrorCase> {};

TEST_P(CodedErrorTest, ReportsTheFirstFailingCheckAndExitsTwo) {
  TempFolder dir;
  GetParam().arrange(dir.path());
  const ToolRun run = RunIn(dir.path(), GetParam().args);
  EXPECT_EQ(run.out, ErrorReport(GetParam().code, GetParam().detail));
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.exit_code, 2);
  // In each row this is just what `arrange` made, so an output directory such as `newdir` created
  // before the refusal would fail here.
  EXPECT_EQ(Entries(dir.path()), GetParam().entries_after);
}

void Nothing(const fs::path&) {}
// Four bytes are enough: the rows that use this expect an error about the extension or the output
// directory, never a wave. The name is lower case, so `a.RAS` must be refused for its spelling
// even where the file system ignores case.
void OneArchive(const fs::path& dir) {
  WriteFile(dir / "a.ras", "RIFF");
}
// A regular file holds the name `taken`, so no directory of that name can be made beside it.
void ArchiveAndFile(const fs::path& dir) {
  OneArchive(dir);
  WriteFile(dir / "taken", "x");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CodedErrorTest,
    testing::Values(
        CodedErrorCase{"WrongExtension",
                       Nothing,
                       {"music.txt"},
                       1,
                       "\tFile is not valid RAS file! - music.txt",
                       {}},
        CodedErrorCase{"UpperCaseExtension",
                       OneArchive,
                       {"a.RAS"},
                       1,
                       "\tFile is not valid RAS file! - a.RAS",
                       {"a.ras"}},
        CodedErrorCase{
            "NameEndingInFullStop", Nothing, {"a."}, 1, "\tFile is not valid RAS file! - a.", {}},
        CodedErrorCase{"FullStopOnlyInDirectory",
                       Nothing,
                       {"my.ras/track"},
                       1,
                       "\tFile is not valid RAS file! - my.ras/track",
                       {}},
        // Quoted blanks count as an argument that trims to nothing.
        CodedErrorCase{
            "BlankArgument", Nothing, {"   "}, 1, "\tFile is not valid RAS file! - ", {}},
        // A missing file with the wrong extension is an 01, and nothing is created.
        CodedErrorCase{"MissingWithWrongExtension",
                       Nothing,
                       {"gone.txt", "newdir"},
                       1,
                       "\tFile is not valid RAS file! - gone.txt",
                       {}},
        CodedErrorCase{"MissingArchive",
                       Nothing,
                       {"gone.ras", "newdir"},
                       2,
                       "\tFile is not found. - gone.ras",
                       {}},
        CodedErrorCase{"TrimmedInMessages",
                       Nothing,
                       {" \t gone.ras  "},
                       2,
                       "\tFile is not found. - gone.ras",
                       {}},
        CodedErrorCase{"DirectoryNamedLikeAnArchive",
                       [](const fs::path& d) { fs::create_directory(d / "music.ras"); },
                       {"music.ras"},
                       2,
                       "\tFile is not found. - music.ras",
                       {"music.ras"}},
        CodedErrorCase{"WildCardMatchingOnlyADirectory",
                       [](const fs::path& d) { fs::create_directory(d / "music.ras"); },
                       {"m*.ras"},
                       2,
                       "\tFile is not found. - m*.ras",
                       {"music.ras"}},
        CodedErrorCase{"OutputParentMissing",
                       OneArchive,
                       {"a.ras", "no/such"},
                       3,
                       "\tCannot create output directory. - no/such",
                       {"a.ras"}},
        CodedErrorCase{"OutputNameOfAFile",
                       ArchiveAndFile,
                       {"a.ras", "  taken "},
                       3,
                       "\tCannot create output directory. - taken",
                       {"a.ras", "taken"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Files dated before 1980 are common on Linux and must still be found.
TEST(CodedErrors, ArchiveDatedLongAgoIsFound) {
  TempFolder dir;
  const fixture::Bytes wave = fixture::MakePcmWave(100);
  fixture::ArchiveBuilder builder;
  builder.Junk(20).Wave(wave).Junk(20);
  builder.WriteTo((dir / "old.ras").string());
  // Must follow WriteTo, since writing sets the time anew. 24 * 365 * 56 hours are 20,440 days, a
  // little under 56 years: a run in 2026 dates the file to about 1970.
  fs::last_write_time(dir / "old.ras",
                      fs::file_time_type::clock::now() - std::chrono::hours(24 * 365 * 56));
  const ToolRun run = RunIn(dir.path(), {"old.ras"});
  // The empty prefix goes with a run without an output argument: the wave is named bare and lands
  // in the working directory.
  EXPECT_EQ(run.out,
            std::string(kBanner) + ExtractionOutput("old.ras", builder.size(), "", {wave.size()}));
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(ReadFile(dir / "wave1.wav").size(), wave.size());
}

}  // namespace
}  // namespace e2e
