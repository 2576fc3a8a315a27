/*
 * Tests one offset per step for a wave header and works out where to look next. Step moves on by
 * one byte first, and only a wave that fits overrides that. HeaderAt has to succeed before
 * SizeFieldAt reads, as it alone checks the bounds.
 */
#include "reference_walk.h"

#include <algorithm>

namespace fuzz {

bool ReferenceWalk::HeaderAt(std::uint64_t offset) const {
  if (offset + 12 > archive_.size())
    return false;
  const auto byte = [&](std::uint64_t i) { return static_cast<char>(archive_[offset + i]); };
  return byte(0) == 'R' && byte(1) == 'I' && byte(2) == 'F' && byte(3) == 'F' &&
         byte(8) == 'W' && byte(9) == 'A' && byte(10) == 'V' && byte(11) == 'E';
}

// Little-endian, so the highest byte goes first: 24 00 01 00 (hex) gives 65572.
std::uint32_t ReferenceWalk::SizeFieldAt(std::uint64_t offset) const {
  std::uint32_t size = 0;
  for (int i = 3; i >= 0; --i)
    size = size * 256 + archive_[offset + 4 + static_cast<std::uint64_t>(i)];
  return size;
}

std::optional<ReferenceWave> ReferenceWalk::Step() {
  const std::uint64_t offset = next_;
  started_ = true;
  last_examined_ = offset + 1;
  next_ = offset + 1;
  if (!HeaderAt(offset))
    return std::nullopt;

  ReferenceWave wave;
  wave.offset = offset;
  wave.size_field = SizeFieldAt(offset);
  // Widened before adding, so 0xFFFFFFFF gives 4294967303 and does not wrap to 7.
  const std::uint64_t announced = std::uint64_t{wave.size_field} + 8;
  const std::uint64_t available = archive_.size() - offset;
  wave.runs_past_end = announced > available;
  wave.length = std::min(announced, available);
  if (!wave.runs_past_end)
    next_ = offset + wave.length - 1;
  return wave;
}

}  // namespace fuzz
