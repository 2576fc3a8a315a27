#include "tallowmere/wave_scanner.h"

#include <algorithm>
#include <cstring>

#include "tallowmere/wave_header.h"

namespace tallowmere {

WaveScanner::WaveScanner(std::span<const std::byte> archive)
    : archive_(archive), end_(archive.size() <= 1 ? 1 : archive.size() - 1) {}

std::optional<std::uint64_t> WaveScanner::FindHeader(std::uint64_t from, std::uint64_t to) const {
  // A header needs all 12 bytes inside the archive.
  if (archive_.size() < kHeaderLength)
    return std::nullopt;
  to = std::min<std::uint64_t>(to, archive_.size() - kHeaderLength + 1);
  const auto* base = reinterpret_cast<const unsigned char*>(archive_.data());
  std::uint64_t at = from;
  while (at < to) {
    const void* r = std::memchr(base + at, 'R', to - at);
    if (r == nullptr)
      return std::nullopt;
    at = static_cast<const unsigned char*>(r) - base;
    if (IsWaveHeader(archive_, at))
      return at;
    ++at;
  }
  return std::nullopt;
}

std::optional<FoundWave> WaveScanner::Next(std::uint64_t budget) {
  if (Done())
    return std::nullopt;
  const std::uint64_t stop = std::min(end_, next_ + std::max<std::uint64_t>(budget, 1));
  const std::optional<std::uint64_t> at = FindHeader(next_, stop);
  if (!at) {
    last_examined_ = stop;  // 1-based position of offset stop - 1
    next_ = stop;
    return std::nullopt;
  }
  FoundWave wave;
  wave.offset = *at;
  wave.size_field = SizeField(archive_, *at);
  const std::uint64_t available = archive_.size() - *at;
  const std::uint64_t announced = RiffFileLength(wave.size_field);
  wave.runs_past_end = announced > available;
  wave.length = std::min(announced, available);
  last_examined_ = *at + 1;
  next_ = wave.runs_past_end ? *at + 1 : *at + wave.length - 1;
  return wave;
}

}  // namespace tallowmere
