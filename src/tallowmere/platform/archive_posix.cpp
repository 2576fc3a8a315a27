#include "tallowmere/platform/archive_posix.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <limits>
#include <new>
#include <vector>

#include "tallowmere/platform/descriptor_posix.h"
#include "tallowmere/platform/file_identity_posix.h"
#include "tallowmere/platform/kernel_copy_posix.h"
#include "tallowmere/platform/memory_archive.h"
#include "tallowmere/platform/wave_file_posix.h"
#include "tallowmere/platform/windowed_archive.h"

namespace tallowmere::posix {
namespace {

// Reads `into.size()` bytes at `offset`, in as many calls as the system needs.
ReadOutcome ReadFully(int fd, std::uint64_t offset, std::span<std::byte> into) {
  std::size_t done = 0;
  while (done < into.size()) {
    const ssize_t n =
        ::pread(fd, into.data() + done, into.size() - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      return ReadOutcome::kFailed;
    // The end of the file before the size it had when opened.
    if (n == 0)
      return ReadOutcome::kCutShort;
    done += static_cast<std::size_t>(n);
  }
  return ReadOutcome::kRead;
}

// A regular file or block device, read through one window of fixed size. No
// page of the archive is mapped, so it scans as fast however its pages came
// into the page cache; waves go file to file inside the kernel where it can.
class FileArchive : public WindowedArchive {
 public:
  FileArchive(Descriptor fd, std::uint64_t size, FileIdentity identity, std::size_t window_bytes)
      : WindowedArchive(size, identity, window_bytes), fd_(std::move(fd)) {}

  CopyOutcome CopyTo(WaveFile& wave, std::uint64_t offset, std::uint64_t length) override {
    std::uint64_t copied = 0;
    auto* file = dynamic_cast<PosixWaveFile*>(&wave);
    if (file != nullptr && !kernel_copy_refused_) {
      const KernelCopyResult result = CopyInKernel(fd_.get(), offset, file->descriptor(), length);
      switch (result.stop) {
        case KernelCopyStop::kDone:
          return CopyOutcome::kCopied;
        case KernelCopyStop::kWriteFailed:
          return CopyOutcome::kWriteFailed;
        case KernelCopyStop::kRefused:
          // It would only fail again for every later wave.
          kernel_copy_refused_ = true;
          break;
        case KernelCopyStop::kStopped:
          break;
      }
      copied = result.copied;
    }
    // Fallback: whatever the kernel did not copy goes through the window.
    return WindowedArchive::CopyTo(wave, offset + copied, length - copied);
  }

 private:
  ReadOutcome ReadAt(std::uint64_t offset, std::span<std::byte> into) override {
    return ReadFully(fd_.get(), offset, into);
  }

  Descriptor fd_;
  bool kernel_copy_refused_ = false;
};

// Memory that a source read whole may take: no more than the machine has, so
// that an endless source (a link to /dev/zero) ends in EOutOfMemory rather
// than in the system's out-of-memory killer.
std::uint64_t PhysicalMemory() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long page_size = ::sysconf(_SC_PAGESIZE);
  if (pages <= 0 || page_size <= 0)
    return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size);
}

// Reads a source to its end: its size is what it holds, not what the system
// tells up front.
OpenedArchive ReadWhole(const Descriptor& fd, FileIdentity identity) {
  constexpr std::size_t kStep = std::size_t{1} << 20;
  const std::uint64_t limit = PhysicalMemory();
  std::vector<std::byte> bytes;
  std::size_t held = 0;
  for (;;) {
    if (bytes.size() - held < kStep) {
      if (bytes.size() + kStep > limit)
        return {nullptr, OpenFailure::kOutOfMemory};
      try {
        bytes.resize(bytes.size() + kStep);
      } catch (const std::bad_alloc&) {
        return {nullptr, OpenFailure::kOutOfMemory};
      }
    }
    const ssize_t n = ::read(fd.get(), bytes.data() + held, bytes.size() - held);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      return {nullptr, OpenFailure::kReadFailed};
    if (n == 0)
      break;
    held += static_cast<std::size_t>(n);
  }
  bytes.resize(held);
  bytes.shrink_to_fit();
  return {std::make_unique<MemoryArchive>(std::move(bytes), identity), OpenFailure::kNone};
}

}  // namespace

OpenedArchive OpenArchive(const std::string& path, std::size_t window_bytes) {
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat st = {};
  if (!fd.valid() || ::fstat(fd.get(), &st) != 0)
    return {nullptr, OpenFailure::kCannotOpen};
  const FileIdentity identity = IdentityOf(st);
  std::uint64_t size = 0;
  if (S_ISREG(st.st_mode) && st.st_size > 0) {
    size = static_cast<std::uint64_t>(st.st_size);
  } else if (S_ISBLK(st.st_mode)) {
    // A device's size is where its end lies.
    const off_t end = ::lseek(fd.get(), 0, SEEK_END);
    if (end < 0)
      return {nullptr, OpenFailure::kReadFailed};
    size = static_cast<std::uint64_t>(end);
  } else {
    // A pipe, a character device, or a file that says it is empty (as those
    // of /proc do) although it may hold data.
    return ReadWhole(fd, identity);
  }
  try {
    return {std::make_unique<FileArchive>(std::move(fd), size, identity, window_bytes),
            OpenFailure::kNone};
  } catch (const std::bad_alloc&) {
    return {nullptr, OpenFailure::kOutOfMemory};
  }
}

}  // namespace tallowmere::posix
