#include "tallowmere/platform/archive_posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <new>
#include <vector>

#include "tallowmere/platform/fd_posix.h"
#include "tallowmere/platform/files_posix.h"
#include "tallowmere/platform/kernel_copy_posix.h"
#include "tallowmere/platform/process_posix.h"
#include "tallowmere/platform/wave_file_posix.h"
#include "tallowmere/system/archive_reader.h"
#include "tallowmere/system/memory_archive.h"
#include "tallowmere/system/read_whole.h"
#include "tallowmere/system/windowed_archive.h"

namespace tallowmere::posix {
namespace {

// The block a file system may share between files rather than copy.
constexpr std::uint64_t kBlockBytes = 4096;

// The archive's file, read only by positioned calls, so that the scan's read
// ahead and several waves' copies can read it at once.
class FileReader : public ArchiveReader {
 public:
  explicit FileReader(Fd fd) : fd_(std::move(fd)) {}

  int descriptor() const { return fd_.get(); }

  ArchiveRead ReadAt(std::uint64_t offset, std::span<std::byte> into) override {
    const ReadResult read = posix::ReadAt(fd_.get(), offset, into);
    return ArchiveReadOf(into.size(), read.bytes, read.error != 0);
  }

 private:
  Fd fd_;
};

// A regular file or block device, read through windows of fixed size. No page
// of the archive is mapped, so it scans as fast however its pages came into
// the page cache. On disk, where its waves are copied through memory, it is
// read once, in order, as one stream that the scan and the copies share: a
// disk serves one stream best, where the copies' own reads at their offsets
// cut the kernel's read-ahead short. In the page cache each copy reads its
// own wave, which is faster there (the stream's chunks, read by one thread
// and written by another, leave the processor's cache between the two), and
// the window after the scan's is read on a thread of its own while the scan
// walks through this one. Either way the kernel's own read-ahead, seeing the
// archive read in order, brings the pages from the disk before they are asked
// for; asking it for more with posix_fadvise does not help. The figures are
// in bench/README.md.
class FileArchive : public WindowedArchive {
 public:
  // `descriptor` is `reader`'s, which the archive keeps open as long as itself.
  FileArchive(std::unique_ptr<ArchiveReader> reader, int descriptor, std::uint64_t size,
              FileIdentity identity, std::size_t window_bytes, KernelCopy kernel_copy,
              ThreadStarter* threads)
      : FileArchive(std::move(reader), descriptor, size, identity, window_bytes,
                    kernel_copy == KernelCopy::kWhereTheSystemCan,
                    RoomBeforeWriteBack().value_or(0) >= size,
                    MostlyInPageCache(descriptor, size).value_or(false), threads) {}

  CopyOutcome CopyWave(WaveFile& wave, std::uint64_t offset, std::uint64_t length) override {
    return CopyTo(wave, offset, length, CopyInKernel(wave.Descriptor(), offset, length));
  }

 private:
  FileArchive(std::unique_ptr<ArchiveReader> reader, int descriptor, std::uint64_t size,
              FileIdentity identity, std::size_t window_bytes, bool kernel_copy,
              bool fits_before_write_back, bool in_page_cache, ThreadStarter* threads)
      : WindowedArchive(std::move(reader), size, identity, window_bytes, posix::CreateWave,
                        ScanReads::kAhead, threads,
                        (kernel_copy && !fits_before_write_back) || in_page_cache
                            ? CopiesRead::kEachFromTheArchive
                            : CopiesRead::kFromOneStream),
        descriptor_(descriptor),
        kernel_copy_(kernel_copy),
        fits_before_write_back_(fits_before_write_back) {}

  // Which copy a wave takes: the window where every wave of the archive fits
  // in the room left before write-back, as counted when it was opened, since
  // reading and writing is faster there; the kernel's copy where it does not,
  // since past that room the written pages go back to the disk while the
  // window copies and its times swing. A wave that starts on a block takes
  // the kernel's copy anyway: btrfs and XFS share its blocks instead of
  // copying them. The figures are in bench/README.md ("The copy for each
  // range").
  SystemCopy CopyInKernel(int wave, std::uint64_t offset, std::uint64_t length) {
    const bool through_window = offset % kBlockBytes != 0 && fits_before_write_back_;
    if (!kernel_copy_ || kernel_copy_refused_ || through_window || !OnArchiveVolume(wave))
      return {};
    const KernelCopyResult result = posix::CopyInKernel(descriptor_, offset, wave, length);
    switch (result.stop) {
      case KernelCopyStop::kDone:
        return {result.copied, SystemCopyStop::kDone};
      case KernelCopyStop::kWriteFailed:
        return {result.copied, SystemCopyStop::kWriteFailed};
      case KernelCopyStop::kRefused:
        // It would only be refused again for every later wave.
        kernel_copy_refused_ = true;
        break;
      case KernelCopyStop::kStopped:
        break;
    }
    return {result.copied, SystemCopyStop::kLeftOff};
  }

  bool OnArchiveVolume(int wave) const {
    struct stat st = {};
    return wave >= 0 && ::fstat(wave, &st) == 0 && Identity() &&
           IdentityOf(st).volume == Identity()->volume;
  }

  // The archive's, for the kernel's copy.
  int descriptor_;
  // Whether waves may leave through the kernel's copy at all.
  bool kernel_copy_;
  // Set by whichever wave's copy first meets the refusal.
  std::atomic<bool> kernel_copy_refused_ = false;
  // Whether all of the archive can be written before the system's write-back
  // starts.
  bool fits_before_write_back_;
};

// A source whose size is what it holds, not what the system tells up front.
OpenedArchive ReadWhole(const Fd& fd, FileIdentity identity) {
  WholeSource whole = tallowmere::ReadWhole(
      [&fd](std::span<std::byte> into) {
        const ReadResult read = ReadAt(fd.get(), std::nullopt, into);
        return SourceRead{read.bytes, read.error != 0};
      },
      MemoryBudget());
  if (whole.failure != OpenFailure::kNone)
    return {nullptr, whole.failure};
  return {std::make_unique<MemoryArchive>(std::move(whole.bytes), CreateWave, identity),
          OpenFailure::kNone};
}

}  // namespace

OpenedArchive OpenArchive(const std::string& path, std::size_t window_bytes, KernelCopy kernel_copy,
                          ThreadStarter* threads) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat st = {};
  if (!fd.valid() || ::fstat(fd.get(), &st) != 0)
    return {nullptr, OpenFailure::kCannotOpen};
  const FileIdentity identity = IdentityOf(st);
  std::uint64_t size = 0;
  if (S_ISREG(st.st_mode) && st.st_size > 0 && !ContentsMadeUpWhenRead(fd.get())) {
    size = static_cast<std::uint64_t>(st.st_size);
  } else if (S_ISBLK(st.st_mode)) {
    // A device's size is where its end lies.
    const off_t end = ::lseek(fd.get(), 0, SEEK_END);
    if (end < 0)
      return {nullptr, OpenFailure::kReadFailed};
    size = static_cast<std::uint64_t>(end);
  } else {
    // A pipe, a character device, a file that says it is empty although it
    // may hold data, or one whose contents are made up as they are read (as
    // those of /proc and /sys are).
    return ReadWhole(fd, identity);
  }
  try {
    auto reader = std::make_unique<FileReader>(std::move(fd));
    const int descriptor = reader->descriptor();
    return {std::make_unique<FileArchive>(std::move(reader), descriptor, size, identity,
                                          window_bytes, kernel_copy, threads),
            OpenFailure::kNone};
  } catch (const std::bad_alloc&) {
    return {nullptr, OpenFailure::kOutOfMemory};
  }
}

}  // namespace tallowmere::posix
