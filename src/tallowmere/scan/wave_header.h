#ifndef TALLOWMERE_SCAN_WAVE_HEADER_H_
#define TALLOWMERE_SCAN_WAVE_HEADER_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace tallowmere {

/// A RIFF header: "RIFF", a little-endian 32-bit size of what follows the first
/// eight bytes, and the form type.
inline constexpr std::size_t kHeaderLength = 12;
inline constexpr std::size_t kRiffPrefixLength = 8;

/// True when all 12 bytes of a RIFF header of form type "WAVE" lie in `data`
/// from `offset` on. Case matters.
bool IsWaveHeader(std::span<const std::byte> data, std::size_t offset);

/// The size field of the header at `offset` (its 12 bytes lie in `data`).
std::uint32_t SizeField(std::span<const std::byte> data, std::size_t offset);

/// The size field as eight upper-case hex digits, most significant byte first.
std::string SizeHex(std::uint32_t size_field);

/// Length of the RIFF file the header announces: the size plus the 8-byte prefix,
/// without 32-bit wrapping.
inline std::uint64_t RiffFileLength(std::uint32_t size_field) {
  return std::uint64_t{size_field} + kRiffPrefixLength;
}

}  // namespace tallowmere

#endif  // TALLOWMERE_SCAN_WAVE_HEADER_H_
