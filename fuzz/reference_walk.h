#ifndef TALLOWMERE_FUZZ_REFERENCE_WALK_H_
#define TALLOWMERE_FUZZ_REFERENCE_WALK_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace fuzz {

/// A wave as the plain walk finds it.
struct ReferenceWave {
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
  std::uint32_t size_field = 0;
  bool runs_past_end = false;
};

/// The archive walked one 0-based offset at a time, written for clarity rather
/// than speed, to hold the scanner against. Offset 0 is always examined; the
/// walk goes on while the next offset is below size - 1. A header needs "RIFF"
/// at o and "WAVE" at o + 8, all 12 bytes inside; its wave is the announced
/// size field + 8 bytes, cut at the end. After a wave that fits, the walk goes
/// on at its last byte; after one cut by the end, at o + 1.
class ReferenceWalk {
 public:
  explicit ReferenceWalk(std::span<const std::uint8_t> archive) : archive_(archive) {}

  bool Done() const { return started_ && !(next_ + 1 < archive_.size()); }

  /// Examines the next offset; the wave whose header starts there, if any.
  /// Only while !Done().
  std::optional<ReferenceWave> Step();

  /// 1-based position of the offset examined last; 0 before the first step.
  std::uint64_t LastExamined() const { return last_examined_; }

 private:
  bool HeaderAt(std::uint64_t offset) const;
  std::uint32_t SizeFieldAt(std::uint64_t offset) const;

  std::span<const std::uint8_t> archive_;
  std::uint64_t next_ = 0;
  std::uint64_t last_examined_ = 0;
  bool started_ = false;
};

}  // namespace fuzz

#endif  // TALLOWMERE_FUZZ_REFERENCE_WALK_H_
