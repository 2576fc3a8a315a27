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
#include "tallowmere/platform/made_up_contents_posix.h"
#include "tallowmere/platform/memory_archive.h"
#include "tallowmere/platform/memory_budget_posix.h"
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

constexpr std::size_t kReadStep = std::size_t{1} << 20;

// The next capacity of a full buffer of `capacity` bytes: twice as much, but
// never so much that the old and the new buffer together, both held while the
// bytes move, pass `budget`; 0 when not even one more step fits. So an endless
// source (a link to /dev/zero) ends in EOutOfMemory rather than in the
// system's out-of-memory killer.
std::uint64_t NextCapacity(std::uint64_t capacity, std::uint64_t budget) {
  if (capacity >= budget)
    return 0;
  const std::uint64_t wanted = std::max<std::uint64_t>(2 * capacity, capacity + kReadStep);
  const std::uint64_t next = std::min(wanted, budget - capacity);
  return next >= capacity + kReadStep ? next : 0;
}

// Reads a source to its end: its size is what it holds, not what the system
// tells up front.
OpenedArchive ReadWhole(const Descriptor& fd, FileIdentity identity) {
  const std::uint64_t budget = MemoryBudget();
  std::vector<std::byte> bytes;
  std::size_t held = 0;
  for (;;) {
    if (held == bytes.size()) {
      const std::uint64_t next = NextCapacity(bytes.capacity(), budget);
      if (next == 0 || next > std::numeric_limits<std::size_t>::max())
        return {nullptr, OpenFailure::kOutOfMemory};
      try {
        bytes.reserve(static_cast<std::size_t>(next));
        bytes.resize(bytes.capacity());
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
  // Giving back the spare room copies the bytes once more.
  if (bytes.capacity() + held <= budget)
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
    return {std::make_unique<FileArchive>(std::move(fd), size, identity, window_bytes),
            OpenFailure::kNone};
  } catch (const std::bad_alloc&) {
    return {nullptr, OpenFailure::kOutOfMemory};
  }
}

}  // namespace tallowmere::posix
