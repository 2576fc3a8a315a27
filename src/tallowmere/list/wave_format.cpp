#include "tallowmere/list/wave_format.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "tallowmere/scan/wave_header.h"

namespace tallowmere {
namespace {

constexpr std::size_t kChunkHeadLength = 8;
// The fields every format has: tag, channels, rate, byte rate, block align, bits.
constexpr std::size_t kPlainFormatLength = 16;
// ... and an extensible header's: size of the extension, valid bits, channel
// mask, then the sub-format's GUID.
constexpr std::size_t kExtensibleFormatLength = 40;
constexpr std::size_t kSubFormatAt = 24;
constexpr std::uint16_t kExtensibleTag = 0xFFFE;

// The GUID of every sub-format that is a format tag, after its first two bytes
// (which hold the tag): {tttt0000-0000-0010-8000-00AA00389B71}.
constexpr std::array<unsigned char, 14> kSubFormatBase = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                          0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

std::uint16_t Le16(std::span<const std::byte> bytes, std::size_t at) {
  return static_cast<std::uint16_t>(std::to_integer<unsigned>(bytes[at]) |
                                    std::to_integer<unsigned>(bytes[at + 1]) << 8);
}

std::uint32_t Le32(std::span<const std::byte> bytes, std::size_t at) {
  return std::uint32_t{Le16(bytes, at)} | std::uint32_t{Le16(bytes, at + 2)} << 16;
}

bool IsChunk(std::span<const std::byte> head, const char (&id)[5]) {
  return std::memcmp(head.data(), id, 4) == 0;
}

// `body` holds the chunk's first bytes, at least the plain fields.
WaveFormat ParseFormat(std::span<const std::byte> body) {
  WaveFormat format;
  format.tag = Le16(body, 0);
  format.channels = Le16(body, 2);
  format.sample_rate = Le32(body, 4);
  format.byte_rate = Le32(body, 8);
  format.bits_per_sample = Le16(body, 14);
  if (format.tag == kExtensibleTag && body.size() >= kExtensibleFormatLength &&
      std::memcmp(body.data() + kSubFormatAt + 2, kSubFormatBase.data(), kSubFormatBase.size()) ==
          0) {
    format.sub_tag = Le16(body, kSubFormatAt);
  }
  return format;
}

const char* KnownName(std::uint16_t tag) {
  switch (tag) {
    case 0x0001:
      return "PCM";
    case 0x0002:
      return "MS ADPCM";
    case 0x0003:
      return "IEEE float";
    case 0x0006:
      return "A-law";
    case 0x0007:
      return "mu-law";
    case 0x0011:
      return "IMA ADPCM";
    case 0x0050:
    case 0x0055:
      return "MPEG";
    case 0x0166:
      return "XMA2";
    case 0xFFFF:
      return "Wwise";
    default:
      return nullptr;
  }
}

std::string TagName(std::uint16_t tag) {
  if (const char* name = KnownName(tag))
    return name;
  char hex[7];
  std::snprintf(hex, sizeof hex, "0x%04X", static_cast<unsigned>(tag));
  return hex;
}

}  // namespace

WaveInfo ReadWaveInfo(std::uint64_t wave_length, const ReadWaveBytes& read) {
  WaveInfo info;
  bool format_seen = false;
  // Every step moves on by at least a chunk's head, and every size is taken in
  // 64 bits: a walk over any bytes ends, at the wave's end at the latest.
  std::uint64_t at = kHeaderLength;
  while (wave_length - std::min(at, wave_length) >= kChunkHeadLength &&
         !(format_seen && info.data_bytes)) {
    const std::span<const std::byte> head = read(at, kChunkHeadLength);
    if (head.size() < kChunkHeadLength)
      break;
    const std::uint64_t size = Le32(head, 4);
    const std::uint64_t body = at + kChunkHeadLength;
    const std::uint64_t room = wave_length - body;
    if (!format_seen && IsChunk(head, "fmt ")) {
      format_seen = true;
      if (size >= kPlainFormatLength && size <= room) {
        const auto wanted =
            static_cast<std::size_t>(std::min<std::uint64_t>(size, kExtensibleFormatLength));
        const std::span<const std::byte> fields = read(body, wanted);
        if (fields.size() >= wanted)
          info.format = ParseFormat(fields.first(wanted));
      }
    } else if (!info.data_bytes && IsChunk(head, "data")) {
      info.data_bytes = std::min(size, room);
    }
    at = body + size + (size & 1);
  }
  return info;
}

std::string FormatName(const WaveFormat& format) {
  if (format.tag != kExtensibleTag)
    return TagName(format.tag);
  return format.sub_tag ? TagName(*format.sub_tag) : "extensible";
}

std::optional<std::uint64_t> DurationMs(const WaveInfo& info) {
  if (!info.format || info.format->byte_rate == 0 || !info.data_bytes)
    return std::nullopt;
  // Below 2^32 bytes times 1000: no overflow in 64 bits.
  return *info.data_bytes * 1000 / info.format->byte_rate;
}

}  // namespace tallowmere
