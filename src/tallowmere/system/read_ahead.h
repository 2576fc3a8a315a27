#ifndef TALLOWMERE_SYSTEM_READ_AHEAD_H_
#define TALLOWMERE_SYSTEM_READ_AHEAD_H_

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

#include "tallowmere/system/archive_reader.h"
#include "tallowmere/system/page_aligned_bytes.h"
#include "tallowmere/system/thread_starter.h"

namespace tallowmere {

/// A thread that reads the archive's windows one after another, from where it
/// is told, into a few buffers of its own, while the thread that takes them
/// scans the one before; that thread reads the window after the one it waits
/// for meanwhile, so that the reads, which cost more than the scan, are shared.
class ReadAhead {
 public:
  /// A window read ahead: `length` bytes at `offset`, from `data` on, valid
  /// until the next call to Next, From or Stop. When `outcome` is not kRead,
  /// the read met an error or the archive's end, and nothing is read after it.
  struct Window {
    std::uint64_t offset = 0;
    const std::byte* data = nullptr;
    std::size_t length = 0;
    ReadOutcome outcome = ReadOutcome::kRead;
  };

  /// Windows of `window_bytes` up to `archive_size`, `windows` of them held at
  /// once, each with room for `carried_bytes` in front, read on a thread from
  /// `threads`. Throws std::bad_alloc or, when the system gives no thread,
  /// std::system_error.
  ReadAhead(ArchiveReader& reader, std::uint64_t archive_size, std::size_t window_bytes,
            std::size_t carried_bytes, std::size_t windows, ThreadStarter& threads);
  /// Waits for a read under way.
  ~ReadAhead();
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  /// Drops what was read ahead and reads on from `offset`.
  void From(std::uint64_t offset);
  /// Drops what was read ahead and reads no more.
  void Stop();
  /// Where the window that Next gives starts, without waiting for it; nothing
  /// when it reads no more.
  std::optional<std::uint64_t> NextOffset();
  /// Waits for the next window, puts `carried` (at most carried_bytes, the end
  /// of the window before it) in front of its bytes, and gives it back with
  /// them; the window Next gave before is read into again. Only after
  /// NextOffset told where it starts.
  Window Next(std::span<const std::byte> carried);

 private:
  // A window in the order read: read into `buffer`, done once `done`.
  struct Slot {
    std::size_t buffer = 0;
    std::uint64_t offset = 0;
    std::size_t length = 0;
    bool done = false;
    ArchiveRead read;
  };

  std::byte* DataOf(std::size_t buffer) const;
  void DropLocked();
  bool CanReadLocked() const;
  void ReadNextLocked(std::unique_lock<std::mutex>& lock);
  void Run();

  ArchiveReader& reader_;
  std::uint64_t archive_size_;
  std::size_t window_bytes_;
  std::size_t carried_bytes_;
  std::vector<PageAlignedBytes> buffers_;

  std::mutex mutex_;
  std::condition_variable to_reader_;
  std::condition_variable to_scan_;
  // Buffers no window is in, and the windows read or being read, in order.
  std::vector<std::size_t> free_;
  std::deque<Slot> slots_;
  // The buffer of the window Next gave last, if any.
  std::optional<std::size_t> given_;
  // The next window to read; reading stops at the archive's end or a failure.
  std::uint64_t next_read_ = 0;
  bool reading_ = false;
  bool ending_ = false;
  // Last, so that it starts after everything it uses is made.
  std::thread thread_;
};

}  // namespace tallowmere

#endif  // TALLOWMERE_SYSTEM_READ_AHEAD_H_
