/*
 * Recognises a WAVE header in raw bytes and decodes its size field.
 */
#include "tallowmere/scan/wave_header.h"

#include <cstdio>
#include <cstring>

namespace tallowmere {

bool IsWaveHeader(std::span<const std::byte> data, std::size_t offset) {
  // The offset is tested first: past the end, the unsigned subtraction would wrap.
  if (offset > data.size() || data.size() - offset < kHeaderLength)
    return false;
  const std::byte* p = data.data() + offset;
  return std::memcmp(p, "RIFF", 4) == 0 && std::memcmp(p + 8, "WAVE", 4) == 0;
}

std::uint32_t SizeField(std::span<const std::byte> data, std::size_t offset) {
  const std::byte* p = data.data() + offset + 4;
  // Built byte by byte, whatever the host's byte order: 24 08 00 00 gives 0x824.
  return std::to_integer<std::uint32_t>(p[0]) | std::to_integer<std::uint32_t>(p[1]) << 8 |
         std::to_integer<std::uint32_t>(p[2]) << 16 | std::to_integer<std::uint32_t>(p[3]) << 24;
}

std::string SizeHex(std::uint32_t size_field) {
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08X", static_cast<unsigned>(size_field));
  return hex;
}

}  // namespace tallowmere
