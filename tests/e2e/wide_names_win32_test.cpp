#include <gtest/gtest.h>
#include <windows.h>

#include "archive_builder.h"
#include "e2e_support.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// The names below are spelt in UTF-8; a path is made from them as UTF-8
// whatever the code page.
fs::path U8(std::string_view text) {
  return fs::path(std::u8string(text.begin(), text.end()));
}

// The expected logs are spelt in the Western code page, the one Wine takes
// under a C or English Unix locale.
bool WesternCodePage() {
  return ::GetACP() == 1252;
}

std::string Repeat(std::string_view text, int times) {
  std::string repeated;
  for (int i = 0; i < times; ++i)
    repeated += text;
  return repeated;
}

constexpr const char* kNotWestern = "the logs below are spelt in code page 1252";

// Folder, archive and a new output folder named outside ASCII: the run finds
// and writes them all, and its redirected log spells each name in the ANSI
// code page, '?' where the code page has no such character.
struct WideNameCase {
  const char* name;
  std::string folder;
  std::string archive;
  std::string out;
  // The same three as the log shows them.
  std::string folder_shown;
  std::string archive_shown;
  std::string out_shown;
};

class WideNameTest : public testing::TestWithParam<WideNameCase> {};

TEST_P(WideNameTest, ExtractsAndLogsInTheAnsiCodePage) {
  if (!WesternCodePage())
    GTEST_SKIP() << kNotWestern;
  const WideNameCase& c = GetParam();
  TempFolder dir;
  const fixture::ArchiveBuilder builder = TwoWaves();
  fs::create_directory(dir.path() / U8(c.folder));
  WriteFile(dir.path() / U8(c.folder) / U8(c.archive), BytesOf(builder));

  const ToolRun run = RunIn(dir.path(), {c.folder + "\\" + c.archive, c.folder + "\\" + c.out});

  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(
      FirstDifference(
          std::string(kBanner) +
              ExtractionOutput(c.folder_shown + "\\" + c.archive_shown, builder.size(),
                               c.folder_shown + "\\" + c.out_shown + "\\", WaveLengths(builder)),
          run.out),
      "");
  const fs::path waves = dir.path() / U8(c.folder) / U8(c.out);
  EXPECT_EQ(Entries(waves), (std::vector<std::string>{"wave1.wav", "wave2.wav"}));
  EXPECT_EQ(ReadFile(waves / "wave1.wav"), WaveBytes(builder, 1));
  EXPECT_EQ(ReadFile(waves / "wave2.wav"), WaveBytes(builder, 2));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WideNameTest,
    testing::Values(WideNameCase{"Cyrillic", "Музыка", "саундтрек.ras", "волны", "??????",
                                 "?????????.ras", "?????"},
                    WideNameCase{"Cjk", "音楽", "効果音.ras", "出力", "??", "???.ras", "??"},
                    // Every character here is in the code page: the log holds the very bytes
                    // the ANSI functions gave.
                    WideNameCase{"Western", "Musique été", "Thème.ras", "Sortie ü",
                                 "Musique \xE9t\xE9", "Th\xE8me.ras", "Sortie \xFC"},
                    // A look-alike would name another file ("Pali"): the log says '?'.
                    WideNameCase{"NoBestFit", "Pāli", "a.ras", "ōut", "P?li", "a.ras", "?ut"},
                    // One character of two UTF-16 code units.
                    WideNameCase{"BeyondTheBasicPlane", "🎵", "a.ras", "out", "??", "a.ras", "out"},
                    // 300 bytes of three-byte characters: the tool's blocks of 128 bytes cut
                    // some of them in two, and each still shows as one character.
                    WideNameCase{"CharactersAcrossOutputBlocks", Repeat("音", 100), "a.ras", "out",
                                 std::string(100, '?'), "a.ras", "out"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WideNames, MissingArchiveIsReportedInTheAnsiCodePage) {
  if (!WesternCodePage())
    GTEST_SKIP() << kNotWestern;
  TempFolder dir;
  fs::create_directory(dir.path() / U8("Музыка"));

  const ToolRun run = RunIn(dir.path(), {"Музыка\\нет.ras"});

  EXPECT_EQ(run.out,
            std::string(kBanner) + "Error (02):\r\n\tFile is not found. - ??????\\???.ras\r\n");
  EXPECT_EQ(run.exit_code, 2);
}

// Past MAX_PATH (260) for the archive and for the folder the tool makes: the
// names are shown as they were typed.
TEST(WideNames, PathsPastMaxPath) {
  TempFolder dir;
  const std::string deep = std::string(100, 'd') + "\\" + std::string(100, 'e') + "\\" +
                           std::string(100, 'f') + "\\Музыка";
  fs::create_directories(dir.path() / U8(deep));
  const std::string archive = deep + "\\a.ras";
  const std::string out = deep + "\\waves\\";
  ASSERT_GT((dir.path() / U8(archive)).wstring().size(), 260u);
  const fixture::ArchiveBuilder builder = TwoWaves();
  WriteFile(dir.path() / U8(archive), BytesOf(builder));

  const ToolRun run = RunIn(dir.path(), {archive, out});

  EXPECT_EQ(run.exit_code, 0);
  if (WesternCodePage()) {
    const std::string ascii_part = deep.substr(0, deep.rfind('\\'));
    EXPECT_EQ(FirstDifference(
                  std::string(kBanner) +
                      ExtractionOutput(ascii_part + "\\??????\\a.ras", builder.size(),
                                       ascii_part + "\\??????\\waves\\", WaveLengths(builder)),
                  run.out),
              "");
  }
  EXPECT_EQ(ReadFile(dir.path() / U8(out) / "wave1.wav"), WaveBytes(builder, 1));
  EXPECT_EQ(ReadFile(dir.path() / U8(out) / "wave2.wav"), WaveBytes(builder, 2));
}

// The module name comes from the wide call too: the report names a tool that
// was renamed outside the code page, in the code page.
TEST(WideNames, FatalReportNamesTheModuleInTheAnsiCodePage) {
  if (!WesternCodePage())
    GTEST_SKIP() << kNotWestern;
  TempFolder dir;
  fs::copy_file(ToolPath(), dir.path() / U8("квилл.exe"));
  WriteFile(dir / "a.ras", "RIFF");
  RunOptions options;
  options.tool = dir.path() / U8("квилл.exe");
  options.cwd = dir.path();
  options.args = {"*.ras"};

  const ToolRun run = RunTool(options);

  EXPECT_TRUE(EndsWithReport(run.out, "EFOpenError", "Cannot open file *.ras", "?????.exe"));
  EXPECT_EQ(run.exit_code, 1);
}

}  // namespace
}  // namespace e2e
