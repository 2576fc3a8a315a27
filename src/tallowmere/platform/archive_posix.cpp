#include "tallowmere/platform/archive_posix.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <new>
#include <vector>

#include "tallowmere/archive/archive_file.h"
#include "tallowmere/archive/archive_reader.h"
#include "tallowmere/archive/memory_archive.h"
#include "tallowmere/archive/read_whole.h"
#include "tallowmere/platform/fd_posix.h"
#include "tallowmere/platform/files_posix.h"
#include "tallowmere/platform/kernel_copy_posix.h"
#include "tallowmere/platform/process_posix.h"
#include "tallowmere/platform/wave_file_posix.h"

namespace tallowmere::posix {
namespace {

// The block a file system may share between files rather than copy.
constexpr std::uint64_t kBlockBytes = 4096;

// A regular file or block device, read only by positioned calls, so that the
// scan and several waves' copies can read it at once. No page of it is
// mapped, so it reads as fast however its pages came into the page cache. The
// system is told that it is read in order: the scan and the copies, reading
// at offsets close to one another, otherwise cut the system's read-ahead
// short, and an archive on disk is then read in small pieces
// (bench/README.md).
class PosixArchiveFile : public ArchiveFile {
 public:
  PosixArchiveFile(Fd fd, FileIdentity identity, std::uint64_t size, KernelCopy kernel_copy)
      : fd_(std::move(fd)),
        identity_(identity),
        kernel_copy_(kernel_copy == KernelCopy::kWhereTheSystemCan),
        fits_before_write_back_(RoomBeforeWriteBack().value_or(0) >= size),
        in_memory_(MostlyInPageCache(fd_.get(), size)) {
    AdviseReadInOrder(fd_.get());
  }

  ArchiveRead ReadAt(std::uint64_t offset, std::span<std::byte> into) override {
    const ReadResult read = posix::ReadAt(fd_.get(), offset, into);
    return ArchiveReadOf(into.size(), read.bytes, read.error);
  }

  std::optional<bool> MostlyInMemory() const override { return in_memory_; }

  // The kernel's copy where the archive does not fit in the room left before
  // write-back, as counted when it was opened: past that room the written
  // pages go back to the disk while a copy through memory runs, and its times
  // swing. Within that room reading and writing is faster, except for a wave
  // that starts on a block: btrfs and XFS share its blocks instead of copying
  // them ("The copy for each range" in bench/README.md). Only into a wave
  // file of this system, on the archive's own file system.
  CopiedInSystem CopyInSystem(WaveFile& wave, std::uint64_t offset, std::uint64_t length) override {
    auto* file = dynamic_cast<PosixWaveFile*>(&wave);
    const bool through_memory = offset % kBlockBytes != 0 && fits_before_write_back_;
    if (file == nullptr || !kernel_copy_ || kernel_copy_refused_ || through_memory ||
        !OnArchiveVolume(file->fd()))
      return {};
    CopiedInSystem copied = CopyInKernel(fd_.get(), offset, file->fd(), length);
    // It would only be declined again for every later wave.
    if (copied.stop && copied.stop->kind == FailureKind::kDeclined)
      kernel_copy_refused_ = true;
    return copied;
  }

 private:
  bool OnArchiveVolume(int wave) const {
    struct stat st = {};
    return ::fstat(wave, &st) == 0 && IdentityOf(st).volume == identity_.volume;
  }

  Fd fd_;
  FileIdentity identity_;
  // Whether waves may leave through the kernel's copy at all.
  bool kernel_copy_;
  // Set by whichever wave's copy first meets the refusal.
  std::atomic<bool> kernel_copy_refused_ = false;
  // Whether all of the archive can be written before the system's write-back
  // starts.
  bool fits_before_write_back_;
  std::optional<bool> in_memory_;
};

// A source whose size is what it holds, not what the system tells up front.
Result<std::unique_ptr<Archive>> ReadWhole(const Fd& fd, FileIdentity identity) {
  Result<std::vector<std::byte>> whole = tallowmere::ReadWhole(
      [&fd](std::span<std::byte> into) {
        const ReadResult read = ReadAt(fd.get(), std::nullopt, into);
        return SourceRead{read.bytes, read.error};
      },
      MemoryBudget());
  if (!whole)
    return std::move(whole.failure());
  return std::unique_ptr<Archive>(
      std::make_unique<MemoryArchive>(std::move(*whole), CreateWave, identity));
}

}  // namespace

Result<std::unique_ptr<Archive>> OpenArchive(const std::string& path, std::size_t longest_read,
                                             KernelCopy kernel_copy) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat st = {};
  if (!fd.valid() || ::fstat(fd.get(), &st) != 0)
    return FailureMet(FailureKind::kCannotOpen, path, errno);
  const FileIdentity identity = IdentityOf(st);
  std::uint64_t size = 0;
  if (S_ISREG(st.st_mode) && st.st_size > 0 && !ContentsMadeUpWhenRead(fd.get())) {
    size = static_cast<std::uint64_t>(st.st_size);
  } else if (S_ISBLK(st.st_mode)) {
    // A device's size is where its end lies.
    const off_t end = ::lseek(fd.get(), 0, SEEK_END);
    if (end < 0)
      return FailureMet(FailureKind::kReadFailed, path, errno);
    size = static_cast<std::uint64_t>(end);
  } else {
    // A pipe, a character device, a file that says it is empty although it
    // may hold data, or one whose contents are made up as they are read (as
    // those of /proc and /sys are).
    return ReadWhole(fd, identity);
  }
  try {
    return std::unique_ptr<Archive>(std::make_unique<ArchiveReader>(
        std::make_unique<PosixArchiveFile>(std::move(fd), identity, size, kernel_copy), size,
        identity, longest_read, CreateWave));
  } catch (const std::bad_alloc&) {
    return FailureMet(FailureKind::kOutOfMemory);
  }
}

}  // namespace tallowmere::posix
