#ifndef TALLOWMERE_ARCHIVE_READ_WHOLE_H_
#define TALLOWMERE_ARCHIVE_READ_WHOLE_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "tallowmere/system/failure.h"

namespace tallowmere {

/// What one read of a source brought: `bytes` from the start of the buffer,
/// all of them unless the source ended or the read failed.
struct SourceRead {
  std::size_t bytes = 0;
  int error = 0;  // the system's error number when the read failed
};

/// Fills the buffer it is given from where the last read stopped, until it is
/// full, the source ends or a read fails.
using ReadNext = std::function<SourceRead(std::span<std::byte> into)>;

/// Reads a source that can only be read once, from start to end (a pipe, a
/// character device), with `read`: its bytes, whose size is what it holds, not
/// what the system tells up front, or kOutOfMemory or kReadFailed. The buffer never grows past
/// `budget` bytes, counting the old and the new one while the bytes move, so an endless source ends
/// in kOutOfMemory rather than in the system's out-of-memory killer.
Result<std::vector<std::byte>> ReadWhole(const ReadNext& read, std::uint64_t budget);

/// The next capacity of a full buffer of `capacity` bytes: twice as much, but
/// never so much that the old and the new buffer together, both held while the
/// bytes move, pass `budget`; 0 when not even one more step fits.
std::uint64_t NextCapacity(std::uint64_t capacity, std::uint64_t budget);

/// The least a buffer grows by.
inline constexpr std::size_t kReadWholeStep = std::size_t{1} << 20;

}  // namespace tallowmere

#endif  // TALLOWMERE_ARCHIVE_READ_WHOLE_H_
