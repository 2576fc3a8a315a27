/*
 * Collects a source of unknown length by filling a vector, growing it through NextCapacity when
 * full, until a read comes back short.
 */
#include "tallowmere/archive/read_whole.h"

#include <algorithm>
#include <limits>
#include <new>

namespace tallowmere {

std::uint64_t NextCapacity(std::uint64_t capacity, std::uint64_t budget) {
  if (capacity >= budget)
    return 0;
  const std::uint64_t wanted = std::max<std::uint64_t>(2 * capacity, capacity + kReadWholeStep);
  // In MiB, with a budget of 10: capacity 4 wants 8 but gets 6, as 4 + 6 fills the budget;
  // capacity 6 could get only 4, so the answer is 0.
  const std::uint64_t next = std::min(wanted, budget - capacity);
  return next >= capacity + kReadWholeStep ? next : 0;
}

Result<std::vector<std::byte>> ReadWhole(const ReadNext& read, std::uint64_t budget) {
  std::vector<std::byte> bytes;
  std::size_t held = 0;
  for (;;) {
    if (held == bytes.size()) {
      const std::uint64_t next = NextCapacity(bytes.capacity(), budget);
      if (next == 0 || next > std::numeric_limits<std::size_t>::max())
        return FailureMet(FailureKind::kOutOfMemory);
      try {
        bytes.reserve(static_cast<std::size_t>(next));
        // The size follows the capacity, which reserve may round up, so that `held ==
        // bytes.size()` means no room is left at all.
        bytes.resize(bytes.capacity());
      } catch (const std::bad_alloc&) {
        return FailureMet(FailureKind::kOutOfMemory);
      }
    }
    const SourceRead got = read(std::span(bytes).subspan(held));
    if (got.error != 0)
      return FailureMet(FailureKind::kReadFailed, {}, got.error);
    held += got.bytes;
    if (held < bytes.size())
      break;  // the end, or the writer has closed its end
  }
  bytes.resize(held);
  // Giving back the spare room copies the bytes once more.
  if (bytes.capacity() + held <= budget)
    bytes.shrink_to_fit();
  return bytes;
}

}  // namespace tallowmere
