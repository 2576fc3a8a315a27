#ifndef TALLOWMERE_SYSTEM_ARCHIVE_READER_H_
#define TALLOWMERE_SYSTEM_ARCHIVE_READER_H_

#include <cstddef>
#include <cstdint>
#include <span>

#include "tallowmere/system/archive.h"

namespace tallowmere {

/// What a positioned read of the archive brought in: `bytes` from the start of
/// the buffer, all of them when the read ended kRead, fewer when it met an
/// error or the archive's new end.
struct ArchiveRead {
  std::size_t bytes = 0;
  ReadOutcome outcome = ReadOutcome::kRead;
};

/// The read of `asked` bytes that brought `bytes` of them, `failed` when the
/// system reported an error. Fewer bytes with no error is the end of the file
/// before the size it had when opened: another program shortened it.
inline ArchiveRead ArchiveReadOf(std::size_t asked, std::size_t bytes, bool failed) {
  const ReadOutcome outcome = failed          ? ReadOutcome::kFailed
                              : bytes < asked ? ReadOutcome::kCutShort
                                              : ReadOutcome::kRead;
  return {bytes, outcome};
}

/// Where a windowed archive's bytes come from: a file that every read names
/// its offset in, so that several threads may read it at once.
class ArchiveReader {
 public:
  virtual ~ArchiveReader() = default;

  /// Reads `into.size()` bytes at `offset`; fewer only when the read fails or
  /// meets the archive's end.
  virtual ArchiveRead ReadAt(std::uint64_t offset, std::span<std::byte> into) = 0;
};

}  // namespace tallowmere

#endif  // TALLOWMERE_SYSTEM_ARCHIVE_READER_H_
