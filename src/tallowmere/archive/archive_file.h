#ifndef TALLOWMERE_ARCHIVE_ARCHIVE_FILE_H_
#define TALLOWMERE_ARCHIVE_ARCHIVE_FILE_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "tallowmere/system/archive.h"
#include "tallowmere/system/failure.h"
#include "tallowmere/system/wave_file.h"

namespace tallowmere {

/// What a positioned read of the archive brought in: `bytes` from the start of
/// the buffer, all of them when it met no failure, fewer when it met an error
/// (kReadFailed) or the archive's new end (kCutShort).
struct ArchiveRead {
  std::size_t bytes = 0;
  std::optional<Failure> failure;
};

/// The read of `asked` bytes that brought `bytes` of them, `error` the
/// system's error number when it reported one. Fewer bytes with no error is
/// the end of the file before the size it had when opened: another program
/// shortened it. Inline, so that the failure's place is the platform's read.
inline ArchiveRead ArchiveReadOf(std::size_t asked, std::size_t bytes, int error) {
  if (error != 0)
    return {bytes, FailureMet(FailureKind::kReadFailed, {}, error)};
  if (bytes < asked)
    return {bytes, FailureMet(FailureKind::kCutShort)};
  return {bytes, std::nullopt};
}

/// How far the system's own copy of a wave's bytes got: the first `bytes` of
/// them are in the wave's file. Where it stopped short, `stop` says why: only
/// a kWriteFailed is the wave's failure; after any other the reader copies
/// the rest by hand, which finds out why (the archive cut short, a read
/// error), and kDeclined, where the system cannot copy between these files at
/// all, is not tried again.
struct CopiedInSystem {
  std::uint64_t bytes = 0;
  std::optional<Failure> stop;
};

/// The archive's file as the system opened it: what the archive reader needs of
/// the platform.
class ArchiveFile {
 public:
  virtual ~ArchiveFile() = default;

  /// Reads `into.size()` bytes at `offset`; fewer only when the read fails or
  /// meets the archive's end. Several threads may read at once.
  virtual ArchiveRead ReadAt(std::uint64_t offset, std::span<std::byte> into) = 0;

  /// Whether most of the archive's bytes were in memory (the system's cache of
  /// files) when it was opened, as told without reading them; nothing where
  /// the system cannot tell.
  virtual std::optional<bool> MostlyInMemory() const { return std::nullopt; }

  /// Copies the `length` bytes at `offset` into `wave` inside the system, where
  /// that is the faster way for them and `wave` is a file of this system; it
  /// may stop at any byte (nothing copied where it is not taken), and the
  /// reader copies what it left. Several threads may copy at once.
  virtual CopiedInSystem CopyInSystem(WaveFile& /*wave*/, std::uint64_t /*offset*/,
                                      std::uint64_t /*length*/) {
    return {};
  }
};

}  // namespace tallowmere

#endif  // TALLOWMERE_ARCHIVE_ARCHIVE_FILE_H_
