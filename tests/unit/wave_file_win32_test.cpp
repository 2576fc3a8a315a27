#include "tallowmere/platform/wave_file_win32.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "support/files.h"
#include "support/temp_folder.h"
#include "tallowmere/platform/unnamed_file_win32.h"

namespace tallowmere::win32 {
namespace {

namespace fs = std::filesystem;

std::set<std::string> NamesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

std::span<const std::byte> Bytes(std::string_view text) {
  return std::as_bytes(std::span(text.data(), text.size()));
}

std::unique_ptr<WaveFile> Unnamed(const fs::path& path) {
  return CreateWave(path.string(), std::nullopt, WaveOpen::kUnnamed);
}

// Before its turn the file stands only under a hidden name that no wave
// takes, and closing it there leaves the folder as it was.
TEST(Win32UnnamedWave, LeavesNothingWhenClosedBeforeItsTurn) {
  const test_support::TempFolder folder;
  std::unique_ptr<WaveFile> wave = Unnamed(folder / "wave1.wav");
  ASSERT_NE(wave, nullptr);
  ASSERT_TRUE(wave->WriteAll(Bytes("RIFF")));
  const std::set<std::string> while_open = NamesIn(folder.path());
  ASSERT_EQ(while_open.size(), 1u);
  const fs::path hidden = folder / *while_open.begin();
  EXPECT_EQ(hidden.extension(), ".tmp");
  EXPECT_NE(::GetFileAttributesW(hidden.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
  wave.reset();
  EXPECT_TRUE(NamesIn(folder.path()).empty());
}

// Named at its turn, the bytes written before and after stand at the wave's
// name, not hidden, and the hidden name goes with the handle.
TEST(Win32UnnamedWave, KeepsEveryByteUnderItsNameOnceNamed) {
  const test_support::TempFolder folder;
  std::unique_ptr<WaveFile> wave = Unnamed(folder / "wave1.wav");
  ASSERT_NE(wave, nullptr);
  ASSERT_TRUE(wave->WriteAll(Bytes("RIFF")));
  ASSERT_TRUE(wave->Name((folder / "wave1.wav").string()));
  ASSERT_TRUE(wave->WriteAll(Bytes("....WAVE")));
  EXPECT_EQ(NamesIn(folder.path()).size(), 2u);
  wave->CloseUnderName();
  wave.reset();
  EXPECT_EQ(NamesIn(folder.path()), std::set<std::string>{"wave1.wav"});
  EXPECT_EQ(test_support::ReadFile(folder / "wave1.wav"), "RIFF....WAVE");
  EXPECT_EQ(::GetFileAttributesW((folder / "wave1.wav").c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
}

// A name something else took meanwhile, a file or a folder, is left as it
// stands; the file written ahead goes.
TEST(Win32UnnamedWave, NeverTakesANameThatStands) {
  const test_support::TempFolder folder;
  test_support::WriteFile(folder / "wave1.wav", "theirs");
  fs::create_directory(folder / "wave2.wav");
  for (const char* name : {"wave1.wav", "wave2.wav"}) {
    std::unique_ptr<WaveFile> wave = Unnamed(folder / name);
    ASSERT_NE(wave, nullptr) << name;
    ASSERT_TRUE(wave->WriteAll(Bytes("RIFF")));
    EXPECT_FALSE(wave->Name((folder / name).string())) << name;
  }
  EXPECT_EQ(NamesIn(folder.path()), (std::set<std::string>{"wave1.wav", "wave2.wav"}));
  EXPECT_EQ(test_support::ReadFile(folder / "wave1.wav"), "theirs");
  EXPECT_TRUE(fs::is_directory(folder / "wave2.wav"));
  // Taken names leave the way ahead open.
  EXPECT_NE(Unnamed(folder / "wave3.wav"), nullptr);
}

// Waves in flight at once in one folder each have a hidden name of their own.
TEST(Win32UnnamedWave, GivesEachFileInFlightItsOwnHiddenName) {
  const test_support::TempFolder folder;
  std::unique_ptr<WaveFile> first = Unnamed(folder / "wave1.wav");
  std::unique_ptr<WaveFile> second = Unnamed(folder / "wave1.wav");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(NamesIn(folder.path()).size(), 2u);
}

TEST(Win32UnnamedWave, TellsTheRoomOfItsFolder) {
  const test_support::TempFolder folder;
  std::unique_ptr<WaveFile> wave = Unnamed(folder / "wave1.wav");
  ASSERT_NE(wave, nullptr);
  ULARGE_INTEGER available = {};
  ASSERT_TRUE(::GetDiskFreeSpaceExW(folder.path().c_str(), &available, nullptr, nullptr));
  const std::optional<std::uint64_t> room = wave->RoomLeft();
  ASSERT_TRUE(room.has_value());
  // Others write to that disk too: the two asks are close, not equal.
  const std::uint64_t apart =
      std::max(*room, available.QuadPart) - std::min(*room, available.QuadPart);
  EXPECT_LT(apart, std::uint64_t{256} << 20);
}

struct FolderCase {
  const char* name;
  const char* path;
  const char* folder;
};

class Win32FolderPrefix : public testing::TestWithParam<FolderCase> {};

TEST_P(Win32FolderPrefix, KeepsTheSeparatorAndTheDrive) {
  EXPECT_EQ(FolderPrefixOf(GetParam().path), GetParam().folder);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Win32FolderPrefix,
    testing::Values(FolderCase{"Backslash", "c:\\music\\wave1.wav", "c:\\music\\"},
                    FolderCase{"Slash", "out/wave1.wav", "out/"},
                    FolderCase{"PrefixNotAFolder", "c:\\music\\x_wave1.wav", "c:\\music\\"},
                    FolderCase{"DriveRelative", "d:wave1.wav", "d:"},
                    FolderCase{"BareName", "wave1.wav", ""}),
    [](const testing::TestParamInfo<FolderCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tallowmere::win32
