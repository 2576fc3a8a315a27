#include "tallowmere/wave_scanner.h"

#include <algorithm>
#include <cstring>

#include "tallowmere/wave_header.h"

namespace tallowmere {
namespace {

// Positions tested together by the block filter. Large enough that the memchr
// call and the branch per block cost little against the compares, small enough
// that the closer look at a block that passes stays cheap.
constexpr std::size_t kBlock = 256;

// True when some position of the block may start a header: its 'R', last 'F',
// 'W' and 'E' are all in place. The loop has no branch and compares whole
// vectors once the compiler vectorizes it, so archives packed with "RIFF", or
// with headers of other form types, pass at the speed of random bytes instead
// of stopping at every 'R'. Reads kBlock + 11 bytes from `p`.
bool BlockMayHoldHeader(const unsigned char* p) {
  unsigned char hit = 0;
  for (std::size_t i = 0; i < kBlock; ++i) {
    hit |= static_cast<unsigned char>((p[i] == 'R') & (p[i + 3] == 'F') & (p[i + 8] == 'W') &
                                      (p[i + 11] == 'E'));
  }
  return hit != 0;
}

// Stops at each 'R' in [from, to) and compares the header there; `to` leaves
// room for a whole header after its last position.
std::optional<std::uint64_t> FindHeaderByByte(std::span<const std::byte> archive,
                                              std::uint64_t from, std::uint64_t to) {
  const auto* base = reinterpret_cast<const unsigned char*>(archive.data());
  std::uint64_t at = from;
  while (at < to) {
    const void* r = std::memchr(base + at, 'R', to - at);
    if (r == nullptr)
      return std::nullopt;
    at = static_cast<const unsigned char*>(r) - base;
    if (IsWaveHeader(archive, at))
      return at;
    ++at;
  }
  return std::nullopt;
}

}  // namespace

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
    // memchr runs fastest over stretches without an 'R'; from the next 'R' on
    // the block filter decides, so that a stretch full of them costs no more.
    const void* r = std::memchr(base + at, 'R', to - at);
    if (r == nullptr)
      return std::nullopt;
    at = static_cast<const unsigned char*>(r) - base;
    // Whole blocks only: `to` leaves room for a header after a block's last
    // position, so the filter reads inside the archive.
    if (to - at < kBlock)
      return FindHeaderByByte(archive_, at, to);
    if (BlockMayHoldHeader(base + at)) {
      if (const std::optional<std::uint64_t> header = FindHeaderByByte(archive_, at, at + kBlock))
        return header;
    }
    at += kBlock;
  }
  return std::nullopt;
}

std::optional<FoundWave> WaveScanner::Next(std::uint64_t budget) {
  if (Done())
    return std::nullopt;
  // Clamped before adding: a budget near 2^64 must not wrap the walk backwards.
  const std::uint64_t stop = next_ + std::clamp<std::uint64_t>(budget, 1, end_ - next_);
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
