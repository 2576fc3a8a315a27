/*
 * Walks an archive in plain steps and collects the waves found. Each step tests for a header,
 * measures its wave and sets where the next step starts. The list of header offsets does not use
 * this walk, so it also holds headers nested inside waves.
 */
#include "support/reference_scan.h"

#include <algorithm>

namespace test_support {
namespace {

std::uint32_t SizeFieldAt(std::span<const std::uint8_t> archive, std::uint64_t offset) {
  std::uint32_t size = 0;
  for (int i = 3; i >= 0; --i)
    size = size * 256 + archive[offset + 4 + static_cast<std::uint64_t>(i)];
  return size;
}

}  // namespace

bool IsWaveHeaderAt(std::span<const std::uint8_t> archive, std::uint64_t offset) {
  // The first test keeps the subtraction from wrapping when the offset lies past the end.
  if (offset > archive.size() || archive.size() - offset < 12)
    return false;
  const auto byte = [&](std::uint64_t i) { return static_cast<char>(archive[offset + i]); };
  return byte(0) == 'R' && byte(1) == 'I' && byte(2) == 'F' && byte(3) == 'F' && byte(8) == 'W' &&
         byte(9) == 'A' && byte(10) == 'V' && byte(11) == 'E';
}

std::vector<std::uint64_t> WaveHeaderOffsets(std::span<const std::uint8_t> archive) {
  std::vector<std::uint64_t> offsets;
  for (std::uint64_t offset = 0; offset < archive.size(); ++offset) {
    if (IsWaveHeaderAt(archive, offset))
      offsets.push_back(offset);
  }
  return offsets;
}

std::optional<ReferenceWave> ReferenceScan::Step() {
  const std::uint64_t offset = next_;
  started_ = true;
  last_examined_ = offset + 1;
  next_ = offset + 1;
  if (!IsWaveHeaderAt(archive_, offset))
    return std::nullopt;

  ReferenceWave wave;
  wave.offset = offset;
  wave.size_field = SizeFieldAt(archive_, offset);
  // Widened before adding: a size field of 0xFFFFFFFF plus 8 would wrap to 7 in 32 bits.
  const std::uint64_t announced = std::uint64_t{wave.size_field} + 8;
  const std::uint64_t available = archive_.size() - offset;
  wave.runs_past_end = announced > available;
  wave.length = std::min(announced, available);
  // A wave at 10 with size field 12 covers 10 to 29, so the walk resumes at 29. A fitting wave has
  // at least 8 bytes, so this moves forward.
  if (!wave.runs_past_end)
    next_ = offset + wave.length - 1;
  return wave;
}

std::vector<ReferenceWave> ReferenceWaves(std::span<const std::uint8_t> archive) {
  ReferenceScan scan(archive);
  std::vector<ReferenceWave> waves;
  // An empty archive still gets one step, which finds no header.
  while (!scan.Done()) {
    if (const std::optional<ReferenceWave> wave = scan.Step())
      waves.push_back(*wave);
  }
  return waves;
}

std::vector<ReferenceWave> ReferenceWaves(std::string_view archive) {
  return ReferenceWaves(std::span<const std::uint8_t>(
      reinterpret_cast<const std::uint8_t*>(archive.data()), archive.size()));
}

}  // namespace test_support
