#ifndef TALLOWMERE_LIST_WAVE_FORMAT_H_
#define TALLOWMERE_LIST_WAVE_FORMAT_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace tallowmere {

/// What a wave's "fmt " chunk says of its samples.
struct WaveFormat {
  std::uint16_t tag = 0;  // the format tag as written (0xFFFE for an extensible header)
  std::uint16_t channels = 0;
  std::uint32_t sample_rate = 0;
  std::uint32_t byte_rate = 0;
  std::uint16_t bits_per_sample = 0;
  /// An extensible header's sub-format, where it is one of the tags' own
  /// (the GUID of the tag on the common base); nothing otherwise.
  std::optional<std::uint16_t> sub_tag;
};

/// What the tool tells of one wave from its own bytes.
struct WaveInfo {
  std::optional<WaveFormat> format;         // from its first "fmt " chunk, when that is whole
  std::optional<std::uint64_t> data_bytes;  // of its first "data" chunk that lie in the wave
};

/// Reads `length` bytes of a wave from `offset` (counted from its "RIFF"):
/// all of them, or as many as there are where the wave ends; none once a read
/// has failed, whose failure the reader keeps for its caller.
using ReadWaveBytes =
    std::function<std::span<const std::byte>(std::uint64_t offset, std::size_t length)>;

/// Walks the chunks of the wave of `wave_length` bytes from offset 12, by their
/// sizes (each padded to an even length), never past the wave's end, for its
/// first "fmt " and "data" chunks; reads only their heads and stops once it has
/// both. A "fmt " chunk shorter than 16 bytes or running past the wave's end
/// gives no format; a "data" chunk running past it counts the bytes it holds.
WaveInfo ReadWaveInfo(std::uint64_t wave_length, const ReadWaveBytes& read);

/// The format's name: PCM, IEEE float, A-law, mu-law, MS ADPCM, IMA ADPCM,
/// MPEG, XMA2, Wwise; for an extensible header its sub-format's name, or
/// "extensible"; otherwise the tag as 0x and four upper-case hex digits.
std::string FormatName(const WaveFormat& format);

/// The data's playing time in whole milliseconds (rounded down), where the
/// wave has both a format with a byte rate above 0 and a data chunk.
std::optional<std::uint64_t> DurationMs(const WaveInfo& info);

}  // namespace tallowmere

#endif  // TALLOWMERE_LIST_WAVE_FORMAT_H_
