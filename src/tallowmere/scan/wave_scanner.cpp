#include "tallowmere/scan/wave_scanner.h"

#include <algorithm>
#include <cstring>

#include "tallowmere/scan/wave_header.h"

namespace tallowmere {
namespace {

// Sixteen bytes compared at once, in GCC's and Clang's portable vector type:
// the compiler picks the machine's vector instructions (SSE2, NEON, ...).
using Bytes16 = unsigned char __attribute__((vector_size(16)));

Bytes16 Load16(const unsigned char* p) {
  Bytes16 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

Bytes16 Splat(unsigned char c) {
  return Bytes16{} + c;
}

bool AnySet(Bytes16 v) {
  std::uint64_t halves[2];
  std::memcpy(halves, &v, sizeof halves);
  return (halves[0] | halves[1]) != 0;
}

// Positions tested together by the block filters. Large enough that the
// branch per block costs little against the compares, small enough that the
// closer look at a block that passes stays cheap.
constexpr std::size_t kBlock = 128;

// The first, cheap filter: some position of the block has its 'R' and its last
// 'E' in place. Random bytes pass it once in 65,536 positions, and so do floods
// of "RIFF" and of headers of other form types ("RIFF", size, "WAVX"). Reads
// kBlock + 11 bytes from `p`.
bool BlockMayHoldHeader(const unsigned char* p) {
  const Bytes16 r = Splat('R'), e = Splat('E');
  Bytes16 hit{};
  for (std::size_t i = 0; i < kBlock; i += 16)
    hit |= reinterpret_cast<Bytes16>((Load16(p + i) == r) & (Load16(p + i + 11) == e));
  return AnySet(hit);
}

// The second filter, for blocks that pass the first: its 'R', last 'F', 'W'
// and 'E' are all in place at some position, so that a flood built to pass
// the first filter still costs no more than vector compares.
bool BlockHoldsNearHeader(const unsigned char* p) {
  const Bytes16 r = Splat('R'), f = Splat('F'), w = Splat('W'), e = Splat('E');
  Bytes16 hit{};
  for (std::size_t i = 0; i < kBlock; i += 16) {
    hit |= reinterpret_cast<Bytes16>((Load16(p + i) == r) & (Load16(p + i + 3) == f) &
                                     (Load16(p + i + 8) == w) & (Load16(p + i + 11) == e));
  }
  return AnySet(hit);
}

// Stops at each 'R' in [from, to) and compares the header there; `to` leaves
// room for a whole header after its last position.
std::optional<std::uint64_t> FindHeaderByByte(std::span<const std::byte> window, std::uint64_t from,
                                              std::uint64_t to) {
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

// Positions the block filters take in one stretch before memchr looks for the
// next 'R': long enough that memchr costs nothing on bytes full of them, while
// a stretch without one (zeros, a hole) passes at memchr's speed.
constexpr std::size_t kStretch = 32 * kBlock;

// The first header in [from, to) of `window`; `to` leaves room for a whole
// header after its last position, so whole blocks read inside the window.
std::optional<std::uint64_t> FindHeader(std::span<const std::byte> window, std::uint64_t from,
                                        std::uint64_t to) {
  const auto* base = reinterpret_cast<const unsigned char*>(window.data());
  std::uint64_t at = from;
  while (to - at >= kBlock) {
    const void* r = std::memchr(base + at, 'R', to - at);
    if (r == nullptr)
      return std::nullopt;
    at = static_cast<const unsigned char*>(r) - base;
    const std::uint64_t stretch_end = at + std::min<std::uint64_t>(kStretch, to - at);
    for (; stretch_end - at >= kBlock; at += kBlock) {
      if (BlockMayHoldHeader(base + at) && BlockHoldsNearHeader(base + at)) {
        if (const std::optional<std::uint64_t> header = FindHeaderByByte(window, at, at + kBlock))
          return header;
      }
    }
  }
  return FindHeaderByByte(window, at, to);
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
