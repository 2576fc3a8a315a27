#ifndef TALLOWMERE_PLATFORM_WINDOWED_ARCHIVE_H_
#define TALLOWMERE_PLATFORM_WINDOWED_ARCHIVE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "tallowmere/platform/archive.h"

namespace tallowmere {

/// An archive read through one window of fixed size: the memory it takes stays
/// the same whatever the archive's size. A platform supplies the positioned
/// read; the window moves to wherever the bytes asked for are.
class WindowedArchive : public Archive {
 public:
  /// Throws std::bad_alloc when the window's memory cannot be had.
  WindowedArchive(std::uint64_t size, std::optional<FileIdentity> identity,
                  std::size_t window_bytes);

  std::uint64_t Size() const override { return size_; }
  std::optional<FileIdentity> Identity() const override { return identity_; }
  ArchiveView View(std::uint64_t offset, std::size_t at_least) override;
  /// Copies through the window.
  CopyOutcome CopyTo(WaveFile& wave, std::uint64_t offset, std::uint64_t length) override;

 protected:
  /// Reads exactly `into.size()` bytes at `offset`.
  virtual ReadOutcome ReadAt(std::uint64_t offset, std::span<std::byte> into) = 0;

 private:
  struct PageAlignedDelete {
    void operator()(std::byte* bytes) const;
  };

  bool Holds(std::uint64_t offset, std::uint64_t length) const;
  ReadOutcome Fill(std::uint64_t offset, std::uint64_t length);

  std::uint64_t size_;
  std::optional<FileIdentity> identity_;
  std::size_t window_bytes_;
  std::unique_ptr<std::byte[], PageAlignedDelete> window_;
  std::uint64_t window_offset_ = 0;
  std::size_t window_length_ = 0;
};

}  // namespace tallowmere

#endif  // TALLOWMERE_PLATFORM_WINDOWED_ARCHIVE_H_
