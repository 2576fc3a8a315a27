#ifndef TALLOWMERE_TESTS_SUPPORT_REFERENCE_SCAN_H_
#define TALLOWMERE_TESTS_SUPPORT_REFERENCE_SCAN_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

// The rules of what the tool finds, written for clarity rather than speed,
// for the tests and the fuzz targets to hold the tool against:
//
// - A header is "RIFF" at offset o and "WAVE" at o + 8, exact case, all twelve
//   bytes inside the archive. Its size field is the little-endian number at
//   o + 4.
// - Its wave is the size field + 8 bytes, cut at the archive's end.
// - The archive is walked one 0-based offset at a time: offset 0 always, then
//   on while the offset is below size - 1 (the last byte is never examined).
// - After a wave that fits, the walk goes on at the wave's last byte; after one
//   cut by the end, at o + 1.
namespace test_support {

/// True when a whole header as above starts at `offset`.
bool IsWaveHeaderAt(std::span<const std::uint8_t> archive, std::uint64_t offset);

/// Every offset where a whole header starts, whether the walk reaches it or not.
std::vector<std::uint64_t> WaveHeaderOffsets(std::span<const std::uint8_t> archive);

/// A wave as the walk finds it.
struct ReferenceWave {
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
  std::uint32_t size_field = 0;
  bool runs_past_end = false;
};

/// The walk, one offset per step, so that a scanner can be followed position
/// by position.
class ReferenceScan {
 public:
  explicit ReferenceScan(std::span<const std::uint8_t> archive) : archive_(archive) {}

  bool Done() const { return started_ && !(next_ + 1 < archive_.size()); }

  /// Examines the next offset; the wave whose header starts there, if any.
  /// Only while !Done().
  std::optional<ReferenceWave> Step();

  /// 1-based position of the offset examined last; 0 before the first step.
  std::uint64_t LastExamined() const { return last_examined_; }

 private:
  std::span<const std::uint8_t> archive_;
  std::uint64_t next_ = 0;
  std::uint64_t last_examined_ = 0;
  bool started_ = false;
};

/// Every wave of `archive`, the walk run to its end.
std::vector<ReferenceWave> ReferenceWaves(std::span<const std::uint8_t> archive);
std::vector<ReferenceWave> ReferenceWaves(std::string_view archive);

}  // namespace test_support

#endif  // TALLOWMERE_TESTS_SUPPORT_REFERENCE_SCAN_H_
