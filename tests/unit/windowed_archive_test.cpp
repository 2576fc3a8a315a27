#include "tallowmere/system/windowed_archive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "fakes.h"
#include "support/riff_bytes.h"

namespace tallowmere {
namespace {

using test_support::Numbered;

// A wave file in memory.
struct StringWave : WaveFile {
  std::string bytes;
  bool WriteAll(std::span<const std::byte> more) override {
    bytes.append(reinterpret_cast<const char*>(more.data()), more.size());
    return true;
  }
};

// An archive whose system copy writes the first `system_copies` bytes of a
// range itself and then stops as `stop` says, as the kernel's copy does when it
// is refused at once, stops early or finishes, before the window's copy.
class SystemCopyingArchive : public fakes::StringArchive {
 public:
  SystemCopyingArchive(std::string bytes, std::size_t window_bytes)
      : StringArchive(bytes, window_bytes), bytes_(std::move(bytes)) {}

  std::uint64_t system_copies = 0;
  SystemCopyStop stop = SystemCopyStop::kNotTaken;

  CopyOutcome Copy(WaveFile& wave, std::uint64_t offset, std::uint64_t length) {
    return CopyTo(wave, offset, length, CopyInSystem(wave, offset, length));
  }

 private:
  SystemCopy CopyInSystem(WaveFile& wave, std::uint64_t offset, std::uint64_t length) {
    if (stop == SystemCopyStop::kNotTaken)
      return {};
    const std::uint64_t copied = std::min(system_copies, length);
    wave.WriteAll({reinterpret_cast<const std::byte*>(bytes_.data() + offset), copied});
    return {copied, stop};
  }

  std::string bytes_;
};

constexpr std::size_t kWindow = 16;
constexpr std::uint64_t kOffset = 7;
constexpr std::uint64_t kLength = 50;  // across four windows, the last one partly

TEST(WindowedArchiveCopy, TheWindowCopiesWhereTheSystemCopyIsNotTaken) {
  const std::string archive = Numbered(100);
  SystemCopyingArchive source(archive, kWindow);
  StringWave wave;
  EXPECT_EQ(source.Copy(wave, kOffset, kLength), CopyOutcome::kCopied);
  EXPECT_EQ(wave.bytes, archive.substr(kOffset, kLength));
  EXPECT_EQ(source.reads, 4u);
}

TEST(WindowedArchiveCopy, NothingIsReadWhenTheSystemCopiedItAll) {
  const std::string archive = Numbered(100);
  SystemCopyingArchive source(archive, kWindow);
  source.stop = SystemCopyStop::kDone;
  source.system_copies = kLength;
  StringWave wave;
  EXPECT_EQ(source.Copy(wave, kOffset, kLength), CopyOutcome::kCopied);
  EXPECT_EQ(wave.bytes, archive.substr(kOffset, kLength));
  EXPECT_EQ(source.reads, 0u);
}

// Refused at once (0 bytes) or stopped at any byte: the window copies the
// rest, and the wave is whole.
TEST(WindowedArchiveCopy, TheWindowCopiesWhateverTheSystemCopyLeft) {
  const std::string archive = Numbered(100);
  for (std::uint64_t copied = 0; copied <= kLength; ++copied) {
    SystemCopyingArchive source(archive, kWindow);
    source.stop = SystemCopyStop::kLeftOff;
    source.system_copies = copied;
    StringWave wave;
    EXPECT_EQ(source.Copy(wave, kOffset, kLength), CopyOutcome::kCopied) << copied;
    EXPECT_EQ(wave.bytes, archive.substr(kOffset, kLength)) << copied;
  }
}

TEST(WindowedArchiveCopy, AFullWaveFileInTheSystemCopyIsAWriteFailure) {
  SystemCopyingArchive source(Numbered(100), kWindow);
  source.stop = SystemCopyStop::kWriteFailed;
  source.system_copies = 20;
  StringWave wave;
  EXPECT_EQ(source.Copy(wave, kOffset, kLength), CopyOutcome::kWriteFailed);
  EXPECT_EQ(source.reads, 0u);
}

// Another program cuts the archive at any byte of the wave, inside a window or
// on its edge: the wave keeps every byte up to the new end.
TEST(WindowedArchiveCopy, ACutArchiveKeepsEveryByteUpToItsNewEnd) {
  const std::string archive = Numbered(100);
  for (std::uint64_t cut = kOffset; cut < kOffset + kLength; ++cut) {
    fakes::StringArchive source(archive, kWindow);
    source.reads_before_cut = 0;
    source.cut_to = cut;
    StringWave wave;
    EXPECT_EQ(source.CopyTo(wave, kOffset, kLength), CopyOutcome::kCutShort) << cut;
    EXPECT_EQ(wave.bytes, archive.substr(kOffset, cut - kOffset)) << cut;
  }
}

// The same where the system copied the first part and stopped at the cut.
TEST(WindowedArchiveCopy, ACutAfterTheSystemCopyKeepsEveryByteUpToTheNewEnd) {
  const std::string archive = Numbered(100);
  SystemCopyingArchive source(archive, kWindow);
  source.stop = SystemCopyStop::kLeftOff;
  source.system_copies = 10;
  source.reads_before_cut = 0;
  source.cut_to = 40;
  StringWave wave;
  EXPECT_EQ(source.Copy(wave, kOffset, kLength), CopyOutcome::kCutShort);
  EXPECT_EQ(wave.bytes, archive.substr(kOffset, 40 - kOffset));
}

// Each read ends where a window of the archive ends (16, 32, 48, ...), so that
// the pieces written are the same however the archive was read.
TEST(WindowedArchiveCopy, AFailedReadKeepsTheWindowsReadBeforeIt) {
  const std::string archive = Numbered(100);
  for (std::size_t failing = 0; failing < 4; ++failing) {
    fakes::StringArchive source(archive, kWindow);
    source.failing_read = failing;
    StringWave wave;
    EXPECT_EQ(source.CopyTo(wave, kOffset, kLength), CopyOutcome::kReadFailed) << failing;
    const std::size_t written = failing == 0 ? 0 : failing * kWindow - kOffset;
    EXPECT_EQ(wave.bytes, archive.substr(kOffset, written)) << failing;
  }
}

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
void WalkAsTheScanDoes(ScanReads scan_reads, std::size_t window,
                       const std::vector<std::uint64_t>& jumps) {
  const std::string archive = Scrambled(1000);
  fakes::StringArchive source(archive, window, std::nullopt, {}, scan_reads);
  std::uint64_t offset = 0;
  std::size_t step = 0;
  while (offset + 11 < archive.size()) {
    const ArchiveView view = source.View(offset, 12);
    ASSERT_EQ(view.outcome, ReadOutcome::kRead) << offset;
    ASSERT_GE(view.bytes.size(), 12u) << offset;
    ASSERT_EQ(std::string(reinterpret_cast<const char*>(view.bytes.data()), view.bytes.size()),
              archive.substr(offset, view.bytes.size()))
        << "window " << window << ", offset " << offset;
    const std::uint64_t jump = jumps[step++ % jumps.size()];
    offset += jump > 0 ? jump : view.bytes.size() - 11;
  }
}

// Windows read ahead show the archive's bytes at every offset the scan asks
// for, the end of the window before carried in front of them, whether the
// scan walks on, jumps a little (inside the window read ahead) or far.
TEST(WindowedArchiveView, ReadAheadShowsTheBytesAsAskedFor) {
  for (const ScanReads scan_reads : {ScanReads::kWhenAsked, ScanReads::kAhead}) {
    for (std::size_t window = 12; window <= 40; window += 7) {
      WalkAsTheScanDoes(scan_reads, window, {0});
      WalkAsTheScanDoes(scan_reads, window, {0, 0, 5, 0, 3 * window, 0, 0, window + 2, 1});
    }
  }
}

// Where the scan meets a failing byte or a cut: the offset it asked for and
// how the view ended.
std::pair<std::uint64_t, ReadOutcome> WhereTheScanFails(ScanReads scan_reads, std::size_t at,
                                                        bool cut) {
  const std::string archive = Numbered(200);
  fakes::StringArchive source(archive, kWindow, std::nullopt, {}, scan_reads);
  if (cut) {
    source.reads_before_cut = 0;
    source.cut_to = at;
  } else {
    source.failing_byte = at;
  }
  std::uint64_t offset = 0;
  while (offset + 11 < archive.size()) {
    const ArchiveView view = source.View(offset, 12);
    if (view.outcome != ReadOutcome::kRead)
      return {offset, view.outcome};
    offset += view.bytes.size() - 11;
  }
  return {offset, ReadOutcome::kRead};
}

// A read ahead that fails, or meets the archive's new end, is not the scan's
// failure until the scan asks for those bytes: then it is the same failure,
// met at the same offset, as without reading ahead, and never before the byte.
TEST(WindowedArchiveView, AFailureReadAheadIsMetWhereTheScanAsks) {
  for (std::size_t at = 0; at < 200; ++at) {
    for (const bool cut : {false, true}) {
      const auto [offset, outcome] = WhereTheScanFails(ScanReads::kAhead, at, cut);
      EXPECT_EQ(outcome, cut ? ReadOutcome::kCutShort : ReadOutcome::kFailed) << at;
      EXPECT_LE(offset, at) << at;
      EXPECT_EQ(std::make_pair(offset, outcome), WhereTheScanFails(ScanReads::kWhenAsked, at, cut))
          << at << (cut ? " cut" : " failing");
    }
  }
}

}  // namespace
}  // namespace tallowmere
