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
std::optional<std::uint64_t> FindHeaderByByte(std::span<const std::byte> window,
                                              std::uint64_t from, std::uint64_t to) {
  const auto* base = reinterpret_cast<const unsigned char*>(window.data());
  std::uint64_t at = from;
  while (at < to) {
    const void* r = std::memchr(base + at, 'R', to - at);
    if (r == nullptr)
      return std::nullopt;
    at = static_cast<const unsigned char*>(r) - base;
    if (IsWaveHeader(window, at))
      return at;
    ++at;
  }
  return std::nullopt;
}

// The first header in [from, to) of `window`; `to` leaves room for a whole
// header after its last position.
std::optional<std::uint64_t> FindHeader(std::span<const std::byte> window, std::uint64_t from,
                                        std::uint64_t to) {
  const auto* base = reinterpret_cast<const unsigned char*>(window.data());
  std::uint64_t at = from;
  while (at < to) {
    // memchr runs fastest over stretches without an 'R'; from the next 'R' on
    // the block filter decides, so that a stretch full of them costs no more.
    const void* r = std::memchr(base + at, 'R', to - at);
    if (r == nullptr)
      return std::nullopt;
    at = static_cast<const unsigned char*>(r) - base;
    // Whole blocks only: `to` leaves room for a header after a block's last
    // position, so the filter reads inside the window.
    if (to - at < kBlock)
      return FindHeaderByByte(window, at, to);
    if (BlockMayHoldHeader(base + at)) {
      if (const std::optional<std::uint64_t> header = FindHeaderByByte(window, at, at + kBlock))
        return header;
    }
    at += kBlock;
  }
  return std::nullopt;
}

}  // namespace

WaveScanner::WaveScanner(std::uint64_t archive_size)
    : size_(archive_size), end_(archive_size <= 1 ? 1 : archive_size - 1) {}

std::optional<FoundWave> WaveScanner::Next(std::span<const std::byte> window,
                                           std::uint64_t budget) {
  if (Done())
    return std::nullopt;
  // Positions this window can settle: where a whole header fits in it, or all
  // that are left when it reaches the archive's end (a header cannot start in
  // the last eleven bytes anyway).
  const std::uint64_t searchable =
      window.size() >= kHeaderLength ? window.size() - kHeaderLength + 1 : 0;
  const bool reaches_end = window.size() >= size_ - next_;
  const std::uint64_t settled = reaches_end ? end_ - next_ : searchable;
  if (settled == 0)
    return std::nullopt;
  // Clamped before adding: a budget near 2^64 must not wrap the walk backwards.
  const std::uint64_t count = std::clamp<std::uint64_t>(budget, 1, settled);
  const std::optional<std::uint64_t> at =
      FindHeader(window, 0, std::min<std::uint64_t>(count, searchable));
  if (!at) {
    next_ += count;
    last_examined_ = next_;  // 1-based position of offset next_ - 1
    return std::nullopt;
  }
  FoundWave wave;
  wave.offset = next_ + *at;
  wave.size_field = SizeField(window, *at);
  const std::uint64_t available = size_ - wave.offset;
  const std::uint64_t announced = RiffFileLength(wave.size_field);
  wave.runs_past_end = announced > available;
  wave.length = std::min(announced, available);
  last_examined_ = wave.offset + 1;
  next_ = wave.runs_past_end ? wave.offset + 1 : wave.offset + wave.length - 1;
  return wave;
}

}  // namespace tallowmere
