#include "tallowmere/archive/archive_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "fakes.h"
#include "support/riff_bytes.h"
#include "tallowmere/archive/prefetch_thread.h"

namespace tallowmere {
namespace {

// A wave file in memory.
struct StringWave : WaveFile {
  std::string bytes;
  bool WriteAll(std::span<const std::byte> more) override {
    bytes.append(reinterpret_cast<const char*>(more.data()), more.size());
    return true;
  }
};

using test_support::Numbered;

// An archive's file whose system copy writes the first `system_copies` bytes
// of a range itself and then stops, as the kernel's copy does when it is
// declined at once, stops early or finishes; `write_failed` when the wave's
// file took no more. Every read is logged, from whichever thread.
class SystemCopyingFile : public fakes::StringFile {
 public:
  explicit SystemCopyingFile(std::string bytes) : StringFile(std::move(bytes)) {}

  bool taken = false;
  std::uint64_t system_copies = 0;
  bool write_failed = false;
  std::optional<bool> in_memory;

  std::optional<bool> MostlyInMemory() const override { return in_memory; }

  ArchiveRead ReadAt(std::uint64_t offset, std::span<std::byte> into) override {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      log_.emplace_back(offset, into.size());
    }
    return StringFile::ReadAt(offset, into);
  }

  CopiedInSystem CopyInSystem(WaveFile& wave, std::uint64_t offset, std::uint64_t length) override {
    if (!taken)
      return {};
    const std::uint64_t copied = std::min(system_copies, length);
    wave.WriteAll({reinterpret_cast<const std::byte*>(bytes().data() + offset), copied});
    if (write_failed)
      return {copied, FailureMet(FailureKind::kWriteFailed)};
    return {copied, std::nullopt};
  }

  std::vector<std::pair<std::uint64_t, std::size_t>> Log() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return log_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::pair<std::uint64_t, std::size_t>> log_;
};

// The reader over such a file, the file at hand to fail as a test says;
// its chunks read ahead on a thread once ReadAhead is called, in the order
// for a file that is `in_memory` or not.
class Source {
 public:
  Source(std::string bytes, std::size_t longest_read, std::optional<bool> in_memory = {})
      : Source(FileOf(std::move(bytes), in_memory), longest_read) {}

  SystemCopyingFile& file;
  ArchiveReader reader;

  void ReadAhead() { prefetch = std::make_unique<PrefetchThread>(reader.Chunks(), threads); }

 private:
  Source(std::unique_ptr<SystemCopyingFile> owned, std::size_t longest_read)
      : file(*owned),
        reader(std::move(owned), file.bytes().size(), std::nullopt, longest_read, {}) {}

  static std::unique_ptr<SystemCopyingFile> FileOf(std::string bytes,
                                                   std::optional<bool> in_memory) {
    auto file = std::make_unique<SystemCopyingFile>(std::move(bytes));
    file->in_memory = in_memory;
    return file;
  }

  PlainThreads threads;
  std::unique_ptr<PrefetchThread> prefetch;
};

constexpr std::size_t kWindow = 16;
constexpr std::uint64_t kOffset = 7;
constexpr std::uint64_t kLength = 50;  // across four pieces, the last one partly

TEST(ArchiveReaderCopy, TheReaderCopiesWhereTheSystemCopyIsNotTaken) {
  const std::string archive = Numbered(100);
  Source source(archive, kWindow);
  StringWave wave;
  EXPECT_EQ(fakes::KindOf(source.reader.CopyWave(wave, kOffset, kLength)), std::nullopt);
  EXPECT_EQ(wave.bytes, archive.substr(kOffset, kLength));
  // Whole pieces of the wave, each written at a page of its file, wherever
  // the archive's pieces end: 7-23, 23-39, 39-55, 55-57.
  const std::vector<std::pair<std::uint64_t, std::size_t>> expected = {
      {7, 16}, {23, 16}, {39, 16}, {55, 2}};
  EXPECT_EQ(source.file.Log(), expected);
}

TEST(ArchiveReaderCopy, NothingIsReadWhenTheSystemCopiedItAll) {
  const std::string archive = Numbered(100);
  Source source(archive, kWindow);
  source.file.taken = true;
  source.file.system_copies = kLength;
  StringWave wave;
  EXPECT_EQ(fakes::KindOf(source.reader.CopyWave(wave, kOffset, kLength)), std::nullopt);
  EXPECT_EQ(wave.bytes, archive.substr(kOffset, kLength));
  EXPECT_EQ(source.file.reads, 0u);
}

// Refused at once (0 bytes) or stopped at any byte: the reader copies the
// rest, and the wave is whole.
TEST(ArchiveReaderCopy, TheReaderCopiesWhateverTheSystemCopyLeft) {
  const std::string archive = Numbered(100);
  for (std::uint64_t copied = 0; copied <= kLength; ++copied) {
    Source source(archive, kWindow);
    source.file.taken = true;
    source.file.system_copies = copied;
    StringWave wave;
    EXPECT_EQ(fakes::KindOf(source.reader.CopyWave(wave, kOffset, kLength)), std::nullopt)
        << copied;
    EXPECT_EQ(wave.bytes, archive.substr(kOffset, kLength)) << copied;
  }
}

TEST(ArchiveReaderCopy, AFullWaveFileInTheSystemCopyIsAWriteFailure) {
  Source source(Numbered(100), kWindow);
  source.file.taken = true;
  source.file.system_copies = 20;
  source.file.write_failed = true;
  StringWave wave;
  EXPECT_EQ(fakes::KindOf(source.reader.CopyWave(wave, kOffset, kLength)),
            FailureKind::kWriteFailed);
  EXPECT_EQ(source.file.reads, 0u);
}

// Another program cuts the archive at any byte of the wave, inside a piece or
// on its edge, after the system copied none or some of it: the wave keeps
// every byte up to the new end.
TEST(ArchiveReaderCopy, ACutArchiveKeepsEveryByteUpToItsNewEnd) {
  const std::string archive = Numbered(100);
  for (const std::uint64_t system_copies : {std::uint64_t{0}, std::uint64_t{10}}) {
    for (std::uint64_t cut = kOffset + system_copies; cut < kOffset + kLength; ++cut) {
      Source source(archive, kWindow);
      source.file.taken = true;
      source.file.system_copies = system_copies;
      source.file.reads_before_cut = 0;
      source.file.cut_to = cut;
      StringWave wave;
      EXPECT_EQ(fakes::KindOf(source.reader.CopyWave(wave, kOffset, kLength)),
                FailureKind::kCutShort)
          << cut;
      EXPECT_EQ(wave.bytes, archive.substr(kOffset, cut - kOffset)) << cut;
    }
  }
}

// A read that fails keeps the pieces read before it, whole pieces of the
// wave (16, 32, 48 bytes of it).
TEST(ArchiveReaderCopy, AFailedReadKeepsThePiecesReadBeforeIt) {
  const std::string archive = Numbered(100);
  for (std::size_t failing = 0; failing < 4; ++failing) {
    Source source(archive, kWindow);
    source.file.failing_read = failing;
    StringWave wave;
    EXPECT_EQ(fakes::KindOf(source.reader.CopyWave(wave, kOffset, kLength)),
              FailureKind::kReadFailed)
        << failing;
    const std::size_t written = failing * kWindow;
    EXPECT_EQ(wave.bytes, archive.substr(kOffset, written)) << failing;
  }
}

// Between two of the scan's views, a wave that the last one showed whole is
// taken from there and not read again; one that runs past it is read as any
// copy reads. The scan's view here: the 16 bytes from 32 on.
TEST(ArchiveReaderCopy, BetweenViewsAWaveTheViewHoldsIsNotReadAgain) {
  struct Case {
    std::uint64_t offset, length;
    std::vector<std::pair<std::uint64_t, std::size_t>> reads;
  };
  const Case cases[] = {
      // Inside the view: the whole of it, some of it, none of it.
      {32, 16, {}},
      {35, 10, {}},
      {40, 0, {}},
      // Past its end, and from before its start.
      {35, 20, {{35, 16}, {51, 4}}},
      {20, 14, {{20, 14}}},
  };
  const std::string archive = Numbered(100);
  for (const Case& wanted : cases) {
    Source source(archive, kWindow);
    ASSERT_EQ(fakes::KindOf(source.reader.View(32, 12).failure), std::nullopt);
    const auto read_by_view = source.file.Log().size();
    StringWave wave;
    EXPECT_EQ(fakes::KindOf(source.reader.CopyWaveBetweenViews(wave, wanted.offset, wanted.length)),
              std::nullopt);
    EXPECT_EQ(wave.bytes, archive.substr(wanted.offset, wanted.length)) << wanted.offset;
    const auto log = source.file.Log();
    EXPECT_EQ(std::vector(log.begin() + static_cast<std::ptrdiff_t>(read_by_view), log.end()),
              wanted.reads)
        << wanted.offset << "+" << wanted.length;
  }
}

// How the archive is read, for the tests that hold the reader to the same
// outcomes every way: as asked, or ahead on a thread, only where the scan
// walks (an archive in memory) or everywhere in order (one on disk).
enum class Reading { kAsAsked, kAheadInMemory, kAheadOnDisk };

std::optional<bool> InMemory(Reading reading) {
  return reading != Reading::kAheadOnDisk;
}

void Arrange(Source& source, Reading reading) {
  if (reading != Reading::kAsAsked)
    source.ReadAhead();
}

class ReadAheadTest : public testing::TestWithParam<Reading> {};

INSTANTIATE_TEST_SUITE_P(Ways, ReadAheadTest,
                         testing::Values(Reading::kAsAsked, Reading::kAheadInMemory,
                                         Reading::kAheadOnDisk),
                         [](const testing::TestParamInfo<Reading>& info) {
                           switch (info.param) {
                             case Reading::kAsAsked:
                               return "AsAsked";
                             case Reading::kAheadInMemory:
                               return "ReadAheadInMemory";
                             case Reading::kAheadOnDisk:
                               return "ReadAheadOnDisk";
                           }
                           return "";
                         });

// Bytes that differ from their neighbours, so that a view shifted by any
// amount shows.
std::string Scrambled(std::size_t size) {
  std::string bytes(size, '\0');
  std::uint32_t state = 12345;
  for (char& byte : bytes) {
    state = state * 1103515245 + 12345;
    byte = static_cast<char>(state >> 16);
  }
  return bytes;
}

// The scan's walk: on by what a view showed, less the 11 bytes a header needs
// beyond its first, or over a stretch it jumps (a wave), as `jumps` says.
void WalkAsTheScanDoes(std::size_t window, const std::vector<std::uint64_t>& jumps,
                       Reading reading) {
  const std::string archive = Scrambled(1000);
  Source source(archive, window, InMemory(reading));
  Arrange(source, reading);
  std::uint64_t offset = 0;
  std::size_t step = 0;
  while (offset + 11 < archive.size()) {
    const ArchiveView view = source.reader.View(offset, 12);
    ASSERT_FALSE(view.failure) << offset;
    ASSERT_GE(view.bytes.size(), 12u) << offset;
    ASSERT_EQ(std::string(reinterpret_cast<const char*>(view.bytes.data()), view.bytes.size()),
              archive.substr(offset, view.bytes.size()))
        << "window " << window << ", offset " << offset;
    const std::uint64_t jump = jumps[step++ % jumps.size()];
    offset += jump > 0 ? jump : view.bytes.size() - 11;
  }
}

// Views show the archive's bytes at every offset the scan asks for, the end of
// the read before carried in front of the next, whether the scan walks on,
// jumps a little (inside what it read) or far.
TEST_P(ReadAheadTest, ShowsTheBytesAsAskedFor) {
  for (std::size_t window = 12; window <= 40; window += 7) {
    WalkAsTheScanDoes(window, {0}, GetParam());
    WalkAsTheScanDoes(window, {0, 0, 5, 0, 3 * window, 0, 0, window + 2, 1}, GetParam());
  }
}

// Where the scan meets a failing byte or a cut: the offset it asked for and
// how the view ended.
std::pair<std::uint64_t, std::optional<FailureKind>> WhereTheScanFails(std::size_t at, bool cut,
                                                                       Reading reading) {
  const std::string archive = Numbered(200);
  Source source(archive, kWindow, InMemory(reading));
  if (cut) {
    source.file.reads_before_cut = 0;
    source.file.cut_to = at;
  } else {
    source.file.failing_byte = at;
  }
  Arrange(source, reading);
  std::uint64_t offset = 0;
  while (offset + 11 < archive.size()) {
    const ArchiveView view = source.reader.View(offset, 12);
    if (view.failure)
      return {offset, view.failure->kind};
    offset += view.bytes.size() - 11;
  }
  return {offset, std::nullopt};
}

// A read that fails or meets the archive's new end keeps the bytes it brought:
// the scan meets the failure at the first header that needs the byte, never
// before, whether the chunk was read ahead or by the scan.
TEST_P(ReadAheadTest, AFailureIsMetWhereTheScanNeedsTheByte) {
  for (std::size_t at = 0; at < 200; ++at) {
    for (const bool cut : {false, true}) {
      const auto [offset, outcome] = WhereTheScanFails(at, cut, GetParam());
      EXPECT_EQ(outcome, cut ? FailureKind::kCutShort : FailureKind::kReadFailed) << at;
      EXPECT_LE(offset, at) << at;
      EXPECT_GT(offset + 12, at) << at << (cut ? " cut" : " failing");
    }
  }
}

// A wave's copy keeps every byte before a failing byte or the archive's new
// end, and reports which, whether its chunks were read ahead or not.
TEST_P(ReadAheadTest, ACopyMeetsAFailureAtItsByte) {
  const std::string archive = Numbered(100);
  for (std::uint64_t at = kOffset; at < kOffset + kLength; ++at) {
    for (const bool cut : {false, true}) {
      Source source(archive, kWindow, InMemory(GetParam()));
      if (cut) {
        source.file.reads_before_cut = 0;
        source.file.cut_to = at;
      } else {
        source.file.failing_byte = at;
      }
      Arrange(source, GetParam());
      // The scan walks up to the wave first, as in a run.
      for (std::uint64_t offset = 0; offset + 12 <= kOffset + 12; offset += 4)
        source.reader.View(offset, 12);
      StringWave wave;
      EXPECT_EQ(fakes::KindOf(source.reader.CopyWave(wave, kOffset, kLength)),
                cut ? FailureKind::kCutShort : FailureKind::kReadFailed)
          << at;
      EXPECT_EQ(wave.bytes, archive.substr(kOffset, at - kOffset)) << at;
    }
  }
}

// Waves of 50 to 150 bytes with 5 bytes between them, two copied at once
// while the scan views what lies between them: every wave is the archive's
// bytes, and no read is longer than a piece.
TEST_P(ReadAheadTest, TheScanAndSeveralCopiesReadTheSameFile) {
  const std::string archive = Numbered(64 * kWindow + 9);
  Source source(archive, kWindow, InMemory(GetParam()));
  Arrange(source, GetParam());
  std::vector<std::pair<std::uint64_t, std::uint64_t>> waves;
  for (std::uint64_t offset = 5; offset + 150 < archive.size();) {
    const std::uint64_t length = 50 + (offset * 7) % 100;
    waves.emplace_back(offset, length);
    offset += length + 5;
  }
  std::vector<StringWave> written(waves.size());
  std::vector<std::thread> copies;
  for (std::size_t i = 0; i < waves.size(); ++i) {
    const ArchiveView view = source.reader.View(waves[i].first - 5, 6);
    ASSERT_FALSE(view.failure);
    ASSERT_EQ(std::memcmp(view.bytes.data(), archive.data() + waves[i].first - 5, 6), 0);
    copies.emplace_back([&, i] {
      EXPECT_EQ(fakes::KindOf(source.reader.CopyWave(written[i], waves[i].first, waves[i].second)),
                std::nullopt);
    });
    if (copies.size() == 2) {
      for (std::thread& copy : copies)
        copy.join();
      copies.clear();
    }
  }
  for (std::thread& copy : copies)
    copy.join();
  for (std::size_t i = 0; i < waves.size(); ++i)
    EXPECT_EQ(written[i].bytes, archive.substr(waves[i].first, waves[i].second)) << i;
  for (const auto& [offset, length] : source.file.Log())
    EXPECT_LE(length, kWindow) << offset;
}

}  // namespace
}  // namespace tallowmere
