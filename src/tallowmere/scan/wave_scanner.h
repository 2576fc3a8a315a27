#ifndef TALLOWMERE_SCAN_WAVE_SCANNER_H_
#define TALLOWMERE_SCAN_WAVE_SCANNER_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace tallowmere {

/// A RIFF WAVE file found in the archive.
struct FoundWave {
  std::uint64_t offset = 0;  // of its header, from the archive's first byte (0)
  std::uint64_t length = 0;  // its bytes in the archive: the announced length, cut at the end
  std::uint32_t size_field = 0;
  bool runs_past_end = false;  // the announced length did not fit
};

/// Walks an archive position by position for RIFF WAVE headers, through
/// windows of the archive's bytes that the caller reads for it, so that no more
/// of the archive than one window need be in memory.
///
/// Position 1 (the first byte) is always examined, and the walk ends when it
/// reaches the archive's length, so the last byte is never examined. After a
/// wave that lies inside the archive, the walk resumes at the wave's own last
/// byte: a header starting there is found, one further inside is not. A wave
/// whose announced size runs past the end is not trusted for skipping: the walk
/// resumes at the position after its header.
class WaveScanner {
 public:
  explicit WaveScanner(std::uint64_t archive_size);

  /// The archive offset (0-based) that the next window must start at.
  std::uint64_t NextOffset() const { return next_; }

  /// Examines at most `budget` positions (at least one) and returns the wave
  /// found among them, if any. `window` holds the archive's bytes from
  /// NextOffset() on: all of them up to the archive's end, or at least a whole
  /// header's worth. A header that does not fit in the window is left for the
  /// next one, which starts at it.
  std::optional<FoundWave> Next(std::span<const std::byte> window, std::uint64_t budget);

  /// True once every position has been examined.
  bool Done() const { return next_ >= end_; }

  /// The 1-based position last examined; 0 before the first.
  std::uint64_t LastExamined() const { return last_examined_; }

 private:
  std::uint64_t size_;
  std::uint64_t next_ = 0;  // 0-based offset examined next
  std::uint64_t end_;       // 0-based offset at which the walk stops
  std::uint64_t last_examined_ = 0;
};

}  // namespace tallowmere

#endif  // TALLOWMERE_SCAN_WAVE_SCANNER_H_
