/*
 * Checks how a path is cut into its extension and its directory part, and when a prefix can take a
 * file name directly. The rules come from a PathStyle value passed to each call, so the POSIX and
 * the Windows rules are both tested on whichever system runs the tests. Both cuts work on the text
 * alone and need no such file to exist.
 */
#include "tallowmere/cli/path_rules.h"

#include <gtest/gtest.h>

namespace tallowmere {
namespace {

// Both results are pieces of path: the extension keeps its full stop and the directory keeps its
// closing delimiter.
struct PathCase {
  const char* name;
  std::string_view path;
  std::string_view extension;
  std::string_view directory;
};

class PosixPathTest : public testing::TestWithParam<PathCase> {};

TEST_P(PosixPathTest, CutsAtSlashesOnly) {
  const PathStyle style = PosixPathStyle();
  EXPECT_EQ(ExtensionOf(GetParam().path, style), GetParam().extension);
  EXPECT_EQ(DirectoryPartOf(GetParam().path, style), GetParam().directory);
}

// The extension starts at the last full stop unless a slash comes after it, so /my.ras/track has
// none. A backslash is no delimiter here, which is why c:\music.ras\track yields .ras\track and no
// directory.
INSTANTIATE_TEST_SUITE_P(
    Cases, PosixPathTest,
    testing::Values(PathCase{"ArchiveUnderAFolder", "/games/x_music.ras", ".ras", "/games/"},
                    PathCase{"UpperCaseExtension", "x_music.RAS", ".RAS", ""},
                    PathCase{"FullStopAtTheEnd", "music.", ".", ""},
                    PathCase{"NoFullStop", "music", "", ""},
                    PathCase{"FullStopInAFolderName", "/my.ras/track", "", "/my.ras/"},
                    PathCase{"FullStopInFolderAndFile", "dir.old/song.ras", ".ras", "dir.old/"},
                    PathCase{"BackslashIsAnOrdinaryCharacter", "c:\\music.ras\\track",
                             ".ras\\track", ""},
                    PathCase{"ColonIsAnOrdinaryCharacter", "c:music.ras", ".ras", ""},
                    PathCase{"OtherExtension", "/data/list.txt", ".txt", "/data/"},
                    PathCase{"Empty", "", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

class WindowsPathTest : public testing::TestWithParam<PathCase> {};

TEST_P(WindowsPathTest, CutsAtBackslashAndColon) {
  const PathStyle style = WindowsPathStyle();
  EXPECT_EQ(ExtensionOf(GetParam().path, style), GetParam().extension);
  EXPECT_EQ(DirectoryPartOf(GetParam().path, style), GetParam().directory);
}

// A forward slash does not cut under this style: in c:/music.ras/track the last delimiter is the
// colon, so the directory is c: and the extension runs on to .ras/track.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowsPathTest,
    testing::Values(PathCase{"ArchiveUnderFolders", "c:\\Games\\Max Payne\\x_music.ras", ".ras",
                             "c:\\Games\\Max Payne\\"},
                    PathCase{"FullStopInAFolderName", "c:\\my.ras\\track", "", "c:\\my.ras\\"},
                    PathCase{"ForwardSlashSplitsNothing", "c:/music.ras/track", ".ras/track", "c:"},
                    PathCase{"ForwardSlashInARelativePath", "dir.old/song.ras", ".ras", ""},
                    PathCase{"DriveWithoutBackslash", "c:x.ras", ".ras", "c:"},
                    PathCase{"OtherExtension", "c:\\data\\list.txt", ".txt", "c:\\data\\"},
                    PathCase{"NoDirectory", "list.txt", ".txt", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WindowsPathStyle, SecondByteOfADoubleByteCharacterIsNoDelimiter) {
  // Indexed by byte value; a set bit marks a byte that begins a two-byte character.
  std::bitset<256> lead;
  lead[0x81] = true;
  const PathStyle style = WindowsPathStyle(lead);
  // 0x81 0x5C is one character whose second byte happens to be a backslash.
  EXPECT_EQ(DirectoryPartOf("a\\b\x81\\c.ras", style), "a\\");
  // The closing backslash belongs to the character begun by 0x81, so it does not cancel the
  // extension before it.
  EXPECT_EQ(ExtensionOf("x.ras\x81\\", style), ".ras\x81\\");
  // Without lead bytes the same backslash is a delimiter again, and the directory reaches past it.
  EXPECT_EQ(DirectoryPartOf("a\\b\x81\\c.ras", WindowsPathStyle()), "a\\b\x81\\");
}

// An empty prefix counts as ready, since a bare file name needs no separator.
TEST(EndsAsDirectoryPrefix, NeedsASeparatorOfThePlatform) {
  EXPECT_TRUE(EndsAsDirectoryPrefix("", PosixPathStyle()));
  EXPECT_TRUE(EndsAsDirectoryPrefix("music/", PosixPathStyle()));
  EXPECT_FALSE(EndsAsDirectoryPrefix("music", PosixPathStyle()));
  EXPECT_FALSE(EndsAsDirectoryPrefix("music\\", PosixPathStyle()));
  // Looser than DirectoryPartOf: a closing forward slash is accepted here although it does not cut
  // a Windows path.
  for (std::string_view ready : {"c:\\music\\", "c:/music/", "c:"})
    EXPECT_TRUE(EndsAsDirectoryPrefix(ready, WindowsPathStyle())) << ready;
  EXPECT_FALSE(EndsAsDirectoryPrefix("c:\\music", WindowsPathStyle()));
}

}  // namespace
}  // namespace tallowmere
