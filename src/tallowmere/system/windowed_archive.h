#ifndef TALLOWMERE_SYSTEM_WINDOWED_ARCHIVE_H_
#define TALLOWMERE_SYSTEM_WINDOWED_ARCHIVE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "tallowmere/system/archive.h"

namespace tallowmere {

/// What a positioned read of the archive brought in: `bytes` from the start of
/// the buffer, all of them when the read ended kRead, fewer when it met an
/// error or the archive's new end.
struct ArchiveRead {
  std::size_t bytes = 0;
  ReadOutcome outcome = ReadOutcome::kRead;
};

/// How far a system's own way of copying got before the window takes over.
enum class SystemCopyStop {
  kNotTaken,     // the system's copy is not the faster way for this range
  kDone,         // every byte was copied
  kLeftOff,      // it copied what it could; the window copies the rest
  kWriteFailed,  // the wave's file is full or at its size limit
};

struct SystemCopy {
  std::uint64_t copied = 0;
  SystemCopyStop stop = SystemCopyStop::kNotTaken;
};

/// An archive read through one window of fixed size: the memory it takes stays
/// the same whatever the archive's size. A platform supplies the positioned
/// read and the wave files, and may copy a wave by its own means where that is
/// faster before CopyTo; the window moves to wherever the bytes asked for are.
class WindowedArchive : public Archive {
 public:
  /// Throws std::bad_alloc when the windows' memory cannot be had: one for the
  /// scan and one for the copies, of `window_bytes` each. Waves copied at once
  /// take one more copy window each, made when first needed and kept.
  WindowedArchive(std::uint64_t size, std::optional<FileIdentity> identity,
                  std::size_t window_bytes);

  std::uint64_t Size() const override { return size_; }
  std::optional<FileIdentity> Identity() const override { return identity_; }
  ArchiveView View(std::uint64_t offset, std::size_t at_least) override;
  /// Copies the `length` bytes at `offset` into `wave` once the system's own
  /// copy of them got as far as `system` says (by default it was not taken):
  /// whatever it did not copy goes through the window, which also finds out
  /// why it stopped (the archive cut short, a read error).
  CopyOutcome CopyTo(WaveFile& wave, std::uint64_t offset, std::uint64_t length,
                     SystemCopy system = {});

 protected:
  /// Reads `into.size()` bytes at `offset`; fewer only when the read fails or
  /// meets the archive's end. Called from several threads at once.
  virtual ArchiveRead ReadAt(std::uint64_t offset, std::span<std::byte> into) = 0;

 private:
  struct PageAlignedDelete {
    void operator()(std::byte* bytes) const;
  };

  using Window = std::unique_ptr<std::byte[], PageAlignedDelete>;

  bool Holds(std::uint64_t offset, std::uint64_t length) const;
  ArchiveRead Fill(std::uint64_t offset, std::uint64_t length);
  CopyOutcome CopyThroughWindow(WaveFile& wave, std::uint64_t offset, std::uint64_t length);
  CopyOutcome CopyThrough(std::span<std::byte> window, WaveFile& wave, std::uint64_t offset,
                          std::uint64_t length);
  Window TakeCopyWindow();
  void GiveBack(Window window);

  std::uint64_t size_;
  std::optional<FileIdentity> identity_;
  std::size_t window_bytes_;
  Window window_;
  // Copy windows that no copy holds now.
  std::mutex copy_windows_mutex_;
  std::vector<Window> copy_windows_;
  std::uint64_t window_offset_ = 0;
  std::size_t window_length_ = 0;
};

}  // namespace tallowmere

#endif  // TALLOWMERE_SYSTEM_WINDOWED_ARCHIVE_H_
