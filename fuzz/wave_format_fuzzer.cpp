// Holds the wave format reader to its bounds on arbitrary waves, cut anywhere:
// every read lies inside the wave and after its RIFF header, the walk ends in
// as many reads as the wave has chunk heads at most, and what it tells comes
// from a "fmt " or "data" chunk that stands in the wave. The list's rows built
// from it keep their columns.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include "require.h"
#include "tallowmere/list/list_rows.h"
#include "tallowmere/list/wave_format.h"

namespace {

using fuzz::Require;
using tallowmere::WaveFormat;
using tallowmere::WaveInfo;

std::uint32_t Le32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
         static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

std::uint16_t Le16(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

bool ChunkAt(std::span<const std::uint8_t> wave, std::size_t at, const char* id) {
  return at >= 12 && at + 8 <= wave.size() && std::memcmp(wave.data() + at, id, 4) == 0;
}

// Some "fmt " chunk of the wave holds these fields, whole inside it.
bool FormatStandsInWave(const WaveFormat& format, std::span<const std::uint8_t> wave) {
  for (std::size_t at = 12; at + 24 <= wave.size(); ++at) {
    if (!ChunkAt(wave, at, "fmt "))
      continue;
    const std::uint64_t size = Le32(wave, at + 4);
    const std::size_t body = at + 8;
    if (size >= 16 && size <= wave.size() - body && Le16(wave, body) == format.tag &&
        Le16(wave, body + 2) == format.channels && Le32(wave, body + 4) == format.sample_rate &&
        Le32(wave, body + 8) == format.byte_rate && Le16(wave, body + 14) == format.bits_per_sample)
      return true;
  }
  return false;
}

// Some "data" chunk of the wave holds this many bytes of it.
bool DataStandsInWave(std::uint64_t data_bytes, std::span<const std::uint8_t> wave) {
  for (std::size_t at = 12; at + 8 <= wave.size(); ++at) {
    if (ChunkAt(wave, at, "data") &&
        std::min<std::uint64_t>(Le32(wave, at + 4), wave.size() - at - 8) == data_bytes)
      return true;
  }
  return false;
}

}  // namespace

// The input: a byte that cuts as many bytes off the end (the archive ending
// inside the wave), then the wave.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0)
    return 0;
  const std::span<const std::uint8_t> whole(data + 1, size - 1);
  const std::span<const std::uint8_t> wave =
      whole.first(whole.size() - data[0] % (whole.size() + 1));

  std::uint64_t reads = 0;
  const WaveInfo info = tallowmere::ReadWaveInfo(wave.size(), [&wave, &reads](std::uint64_t offset,
                                                                              std::size_t length) {
    ++reads;
    Require(offset >= 12 && offset < wave.size(), "every read lies in the wave, after its header");
    Require(length <= 40, "only heads and format fields are read");
    const std::size_t at = static_cast<std::size_t>(offset);
    return std::as_bytes(wave.subspan(at, std::min(length, wave.size() - at)));
  });
  Require(reads <= 2 * (wave.size() / 8) + 1, "the walk ends");

  if (info.format) {
    Require(FormatStandsInWave(*info.format, wave), "the format is a whole fmt chunk's");
    Require(!tallowmere::FormatName(*info.format).empty(), "a format has a name");
  }
  if (info.data_bytes)
    Require(DataStandsInWave(*info.data_bytes, wave), "the data size is a data chunk's, cut");
  const std::optional<std::uint64_t> duration = tallowmere::DurationMs(info);
  Require(duration.has_value() == (info.format && info.format->byte_rate > 0 && info.data_bytes),
          "a duration where both a byte rate and data are");

  tallowmere::ListedWave listed;
  listed.bytes = wave.size();
  listed.info = info;
  const std::string row = tallowmere::TabbedListRow(listed);
  Require(std::count(row.begin(), row.end(), '\t') == 9, "a row keeps its ten columns");
  const std::string json = tallowmere::JsonListRow(listed);
  Require(std::all_of(json.begin(), json.end(), [](char c) { return c >= 0x20 && c < 0x7F; }),
          "a JSON row is printable ASCII");
  return 0;
}
