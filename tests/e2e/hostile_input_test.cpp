// Archives and command lines built to trip the tool up. Whatever they hold, the
// run must end in one of its defined ways, and write the waves the rules give,
// byte for byte, where the user pointed it and nowhere else.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "support/reference_scan.h"
#include "support/riff_bytes.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

using test_support::ReferenceWave;
using test_support::ReferenceWaves;
using test_support::Repeated;
using test_support::RiffHeader;

std::vector<std::uint64_t> Lengths(const std::vector<ReferenceWave>& waves) {
  std::vector<std::uint64_t> lengths;
  for (const ReferenceWave& wave : waves)
    lengths.push_back(wave.length);
  return lengths;
}

// The waves of `archive` as files wave1.wav, wave2.wav, ... in `folder` (under
// the root; "." for the root itself), the folder made if it was not there.
void AddWaves(Tree& tree, const std::string& folder, const std::string& archive) {
  const std::string prefix = folder == "." ? "" : folder + "/";
  if (!prefix.empty())
    tree[prefix] = "";
  const std::vector<ReferenceWave> waves = ReferenceWaves(archive);
  for (std::size_t i = 0; i < waves.size(); ++i)
    tree[prefix + "wave" + std::to_string(i + 1) + ".wav"] =
        archive.substr(waves[i].offset, waves[i].length);
}

// ---------------------------------------------------------------------------
// Archives

struct ArchiveCase {
  std::string name;
  std::string archive;
  std::size_t wave_count;  // worked out by hand from the rules
};

void PrintTo(const ArchiveCase& c, std::ostream* os) {
  *os << c.name;
}

class HostileArchiveTest : public testing::TestWithParam<ArchiveCase> {};

TEST_P(HostileArchiveTest, WritesTheWavesTheRulesGiveAndNothingElse) {
  const std::string& archive = GetParam().archive;
  ASSERT_EQ(ReferenceWaves(archive).size(), GetParam().wave_count)
      << "the reference scan and the count worked out by hand disagree";
  TempFolder dir;
  WriteFile(dir / "a.ras", archive);
  Tree expected_tree = TreeOf(dir.path());
  AddWaves(expected_tree, "out", archive);

  const ToolRun run = RunIn(dir.path(), {"a.ras", WithSeparator("out")});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(FirstDifference(std::string(kBanner) +
                                ExtractionOutput("a.ras", archive.size(), WithSeparator("out"),
                                                 Lengths(ReferenceWaves(archive))),
                            run.out),
            "");
  EXPECT_EQ(FirstDifference(expected_tree, TreeOf(dir.path())), "");
}

std::string HexName(std::uint32_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (int shift = 28; shift >= 0; shift -= 4)
    hex += kDigits[(value >> shift) & 0xF];
  return hex;
}

// A header with the size field under test, then a second header at offset 12.
// A wave that fits makes the scan go on at its last byte, offset size + 7: the
// second header is found when that is 12 or less (size 5 shares its first byte
// with the first wave's last). A wave cut by the end makes the scan go on at
// offset 1, so the second header is found inside it.
std::vector<ArchiveCase> SizeFieldCases() {
  std::vector<std::uint32_t> sizes;
  for (std::uint32_t size = 0; size <= 16; ++size)
    sizes.push_back(size);
  for (std::uint32_t size = 0xFFFFFFF0; size != 0; ++size)
    sizes.push_back(size);
  std::vector<ArchiveCase> cases;
  for (const std::uint32_t size : sizes) {
    const std::string archive = RiffHeader(size) + RiffHeader(4) + "..";
    const bool second_found = size <= 5 || std::uint64_t{size} + 8 > archive.size();
    cases.push_back({"SizeField" + HexName(size), archive, second_found ? 2u : 1u});
  }
  return cases;
}

std::vector<ArchiveCase> ArchiveCases() {
  std::vector<ArchiveCase> cases = {
      {"OneByte", "R", 0},
      {"TwelveBytesOfOneWholeHeader", RiffHeader(4), 1},
      {"TwelveBytesOfAHeaderOfSizeZero", RiffHeader(0), 1},
      {"TwelveBytesOfAHeaderAnnouncingMore", RiffHeader(1000), 1},
      {"RiffOnce", "RIFF", 0},
      {"RiffThreeTimesIsTwelveBytes", Repeated("RIFF", 3), 0},
      {"RiffRepeatedCutShort", Repeated("RIFF", 1000) + "RIF", 0},
      {"RiffRepeatedForOneMebibyte", Repeated("RIFF", 1 << 18), 0},
      {"HeaderInTheLastElevenBytes", std::string(100, '.') + RiffHeader(4).substr(0, 11), 0},
      {"HeaderInTheLastTwelveBytes", std::string(100, '.') + RiffHeader(4), 1},
      {"HeaderOfSizeFFFFFFFFInTheLastTwelveBytes", std::string(100, '.') + RiffHeader(0xFFFFFFFF),
       1},
      // Each 8-byte wave ends 4 bytes before the next header: the scan goes on
      // at its last byte and finds every one of them.
      {"TenThousandWavesOfSizeZero", Repeated(RiffHeader(0), 10000), 10000},
  };
  const std::vector<ArchiveCase> size_fields = SizeFieldCases();
  cases.insert(cases.end(), size_fields.begin(), size_fields.end());
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileArchiveTest, testing::ValuesIn(ArchiveCases()),
                         [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// Command lines

// A wave of 16 bytes, then one of 12 that starts right after it.
const std::string kTwoWaves = RiffHeader(8) + "abcd" + RiffHeader(4) + "..";

struct CommandLineCase {
  const char* name;
  std::vector<std::string> args;
  std::string work_folder;              // where the tool runs, under the test folder
  std::string archive_at;               // under the test folder; none when empty
  std::vector<std::string> folders;     // made beforehand, under the test folder
  std::string output;                   // what follows the banner
  std::optional<std::string> waves_in;  // folder under the test folder that gets the waves
  bool posix_names = false;             // names that Windows cannot hold or pass on unchanged
  int exit_code = 0;                    // 2 after a coded error
};

void PrintTo(const CommandLineCase& c, std::ostream* os) {
  *os << c.name;
}

class HostileCommandLineTest : public testing::TestWithParam<CommandLineCase> {};

TEST_P(HostileCommandLineTest, EndsAsTheRulesSayAndWritesOnlyWhereTold) {
  const CommandLineCase& c = GetParam();
  if (c.posix_names && IsWindows())
    GTEST_SKIP() << "file names with control characters or bytes outside the code page";
  TempFolder dir;
  fs::create_directories(dir / c.work_folder);
  for (const std::string& folder : c.folders)
    fs::create_directories(dir / folder);
  if (!c.archive_at.empty()) {
    fs::create_directories((dir / c.archive_at).parent_path());
    WriteFile(dir / c.archive_at, kTwoWaves);
  }
  Tree expected_tree = TreeOf(dir.path());
  if (c.waves_in)
    AddWaves(expected_tree, *c.waves_in, kTwoWaves);

  const ToolRun run = RunIn(dir / c.work_folder, c.args);
  EXPECT_EQ(run.exit_code, c.exit_code);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(FirstDifference(std::string(kBanner) + c.output, run.out), "");
  EXPECT_EQ(FirstDifference(expected_tree, TreeOf(dir.path())), "");
}

std::string ErrorLines(int code, const std::string& detail) {
  return "Error (0" + std::to_string(code) + "):\r\n" + detail + "\r\n";
}

// The extraction of kTwoWaves, read from `archive_shown`, the waves named
// under `dir_shown`.
std::string TwoWavesOutput(const std::string& archive_shown, const std::string& dir_shown) {
  return ExtractionOutput(archive_shown, kTwoWaves.size(), dir_shown,
                          Lengths(ReferenceWaves(kTwoWaves)));
}

std::vector<CommandLineCase> CommandLineCases() {
  const std::string long_name(4096, 'a');
  const std::string long_archive = std::string(4092, 'a') + ".ras";
  const std::string long_dir(4096, 'o');
  const std::string up = WithSeparator("..");
  return {
      {"ArchivePathOf4096CharactersWithoutTheExtension",
       {long_name},
       ".",
       "",
       {},
       ErrorLines(1, "\tFile is not valid RAS file! - " + long_name),
       std::nullopt,
       false,
       2},
      {"ArchivePathOf4096CharactersThatDoesNotExist",
       {long_archive, "out"},
       ".",
       "",
       {},
       ErrorLines(2, "\tFile is not found. - " + long_archive),
       std::nullopt,
       false,
       2},
      {"OutputDirOf4096CharactersCannotBeMade",
       {"a.ras", long_dir},
       ".",
       "a.ras",
       {},
       ErrorLines(3, "\tCannot create output directory. - " + long_dir),
       std::nullopt,
       false,
       2},
      // No directory part: the waves go to the working folder.
      {"ThirdArgumentOf4096CharactersWithoutADirectory",
       {"a.ras", " ", long_name},
       ".",
       "a.ras",
       {},
       TwoWavesOutput("a.ras", ""),
       "."},
      {"ControlCharactersAroundArgumentsAreTrimmed",
       {"\x01\t a.ras \x1f", "\x1e " + WithSeparator("out") + " \x02"},
       ".",
       "a.ras",
       {},
       TwoWavesOutput("a.ras", WithSeparator("out")),
       "out"},
      {"ControlCharacterInsideTheNames",
       {"a\x07"
        "b.ras",
        "o\x1f"
        "t"},
       ".",
       "a\x07"
       "b.ras",
       {},
       TwoWavesOutput("a\x07"
                      "b.ras",
                      "o\x1f"
                      "t/"),
       "o\x1f"
       "t",
       true},
      {"BytesAboveAsciiInTheNames",
       {"\xC3\xA9t\xE9.ras", "\xD0\xB2\xFF/"},
       ".",
       "\xC3\xA9t\xE9.ras",
       {},
       TwoWavesOutput("\xC3\xA9t\xE9.ras", "\xD0\xB2\xFF/"),
       "\xD0\xB2\xFF",
       true},
      {"BytesAboveAsciiInTheExtension",
       {"a.r\xC3\xA1s"},
       ".",
       "",
       {},
       ErrorLines(1, "\tFile is not valid RAS file! - a.r\xC3\xA1s"),
       std::nullopt,
       true,
       2},
      // Control characters inside a name reach a file or a pipe as they are;
      // only a console shows them escaped.
      {"ControlCharactersInsideANameKeptInAFile",
       {"song\x1b[?1049h\x7f\xC2\x9B.ras"},
       ".",
       "",
       {},
       ErrorLines(2, "\tFile is not found. - song\x1b[?1049h\x7f\xC2\x9B.ras"),
       std::nullopt,
       true,
       2},
      {"ControlCharactersInsideTheOutputDirKeptInAFile",
       {"a.ras", " ", "x\x1b]2;PWNED\a/l.txt"},
       ".",
       "a.ras",
       {"x\x1b]2;PWNED\a"},
       TwoWavesOutput("a.ras", "x\x1b]2;PWNED\a/"),
       "x\x1b]2;PWNED\a",
       true},
      // The tool writes where it is pointed, outside the working folder too.
      {"OutputDirAboveTheWorkingFolder",
       {"a.ras", up + WithSeparator("outside")},
       "work",
       "work/a.ras",
       {},
       TwoWavesOutput("a.ras", up + WithSeparator("outside")),
       "outside"},
      {"OutputDirIsTheParentFolder",
       {"a.ras", ".."},
       "work",
       "work/a.ras",
       {},
       TwoWavesOutput("a.ras", up),
       "."},
      {"OutputDirThroughAFolderAndBack",
       {"a.ras", WithSeparator("sub") + WithSeparator("..") + "out"},
       ".",
       "a.ras",
       {"sub"},
       TwoWavesOutput("a.ras", WithSeparator("sub") + WithSeparator("..") + WithSeparator("out")),
       "out"},
      {"ArchiveAboveTheWorkingFolder",
       {up + WithSeparator("arch") + "a.ras", "out"},
       "work",
       "arch/a.ras",
       {},
       TwoWavesOutput(up + WithSeparator("arch") + "a.ras", WithSeparator("out")),
       "work/out"},
      // Taken as it is, neither tested nor made.
      {"ThirdArgumentAboveTheWorkingFolder",
       {"a.ras", " ", up + WithSeparator("data") + "list.txt"},
       "work",
       "work/a.ras",
       {"data"},
       TwoWavesOutput("a.ras", up + WithSeparator("data")),
       "data"},
  };
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileCommandLineTest, testing::ValuesIn(CommandLineCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
