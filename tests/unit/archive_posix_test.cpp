#include "tallowmere/platform/archive_posix.h"

#include <gtest/gtest.h>

#include <fcntl.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "support/files.h"
#include "support/page_cache_posix.h"
#include "support/riff_bytes.h"
#include "support/temp_folder.h"
#include "tallowmere/platform/fd_posix.h"
#include "tallowmere/platform/files_posix.h"

namespace tallowmere::posix {
namespace {

namespace fs = std::filesystem;
using test_support::Numbered;
using test_support::ReadFile;
using test_support::TempFolder;
using test_support::WriteFile;

constexpr std::size_t kWindow = 4096;

struct Copy {
  std::optional<FailureKind> failure;  // nothing where every byte was copied
  std::string wave;
};

// Copies the range of `archive` (a file of `dir`) into a new wave file of `dir`
// with the platform's own objects; `cut_to` shortens the archive after it is
// opened, as another program would.
Copy CopyRange(const TempFolder& dir, std::uint64_t offset, std::uint64_t length,
               std::uint64_t cut_to = 0) {
  Result<std::unique_ptr<Archive>> opened = OpenArchive((dir / "a.ras").string(), kWindow);
  EXPECT_TRUE(opened);
  if (!opened)
    return {opened.failure().kind, {}};
  if (cut_to != 0)
    fs::resize_file(dir / "a.ras", cut_to);
  const std::optional<Failure> failure =
      (*opened)->WriteWave((dir / "wave1.wav").string(), offset, length);
  return {failure ? std::optional<FailureKind>(failure->kind) : std::nullopt,
          ReadFile(dir / "wave1.wav")};
}

// From an odd offset the wave goes through the tool's memory; from the start of a
// block on a file system that shares blocks (btrfs, XFS) the kernel shares
// them. Either way the wave is the archive's bytes.
TEST(PosixArchiveCopy, WavesAreByteExactFromAnyOffset) {
  TempFolder dir;
  const std::string archive = Numbered(1 << 20);
  WriteFile(dir / "a.ras", archive);
  for (const auto& [offset, length] : {std::pair<std::uint64_t, std::uint64_t>{1001, 300007},
                                       {65536, 300007},
                                       {65536, 4096 * 50},
                                       {4096, 100},
                                       {archive.size() - 5000, 5000}}) {
    const Copy copy = CopyRange(dir, offset, length);
    EXPECT_EQ(copy.failure, std::nullopt) << offset << "+" << length;
    EXPECT_TRUE(copy.wave == archive.substr(offset, length)) << offset << "+" << length;
  }
}

// Another program cuts the archive inside a piece the copy reads: the bytes
// before the new end are in the wave, and the copy says the archive was cut.
TEST(PosixArchiveCopy, ACutArchiveKeepsEveryByteUpToItsNewEnd) {
  TempFolder dir;
  const std::string archive = Numbered(1 << 16);
  for (const std::uint64_t cut : {std::uint64_t{1002}, std::uint64_t{1001 + 4096},
                                  std::uint64_t{21124}, std::uint64_t{41000}}) {
    WriteFile(dir / "a.ras", archive);
    const Copy copy = CopyRange(dir, 1001, 40000, cut);
    EXPECT_EQ(copy.failure, FailureKind::kCutShort) << cut;
    EXPECT_TRUE(copy.wave == archive.substr(1001, cut - 1001))
        << cut << ": " << copy.wave.size() << " bytes kept";
  }
}

// Where the archive is decides the order it is read in: the page cache (only
// the scan's walk read ahead) or the disk (every chunk in order).
TEST(PosixArchiveResidence, ReadBackOrDroppedFromThePageCache) {
  TempFolder dir;
  WriteFile(dir / "a.ras", Numbered(4 * 1024 * 1024));
  const std::string read = ReadFile(dir / "a.ras");
  Fd fd(::open((dir / "a.ras").c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_TRUE(fd.valid());
  const std::optional<bool> cached = MostlyInPageCache(fd.get(), read.size());
  if (!cached)
    GTEST_SKIP() << "this system cannot tell without reading";
  EXPECT_TRUE(*cached);
  if (!test_support::DropFromPageCache(dir / "a.ras") ||
      MostlyInPageCache(fd.get(), read.size()) == true)
    GTEST_SKIP() << "this file system keeps its files in memory";
  EXPECT_EQ(MostlyInPageCache(fd.get(), read.size()), std::optional<bool>(false));
}

}  // namespace
}  // namespace tallowmere::posix
