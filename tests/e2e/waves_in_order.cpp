/*
 * Builds synthetic archives and checks what a run extracted from them. An archive keeps each
 * wave's bytes beside the joined whole, so the folder check compares files with those copies
 * instead of parsing the archive again. A separate helper masks the varying offset in reports, so
 * that two outputs can be compared as text.
 */
#include "waves_in_order.h"

#include <algorithm>
#include <regex>

#include "e2e_support.h"

namespace e2e {

namespace fs = std::filesystem;

std::string WaveOf(std::uint64_t length, char fill) {
  // The size field leaves out the eight bytes of tag and size: a length of 20 stores 12. A length
  // under 12 would wrap the fill count below.
  const std::uint64_t size = length - 8;
  std::string wave = "RIFF";
  for (int i = 0; i < 4; ++i)
    wave += static_cast<char>((size >> (8 * i)) & 0xff);
  wave += "WAVE";
  wave.append(length - 12, fill);
  return wave;
}

Archive ArchiveOf(const std::vector<std::uint64_t>& lengths) {
  Archive archive;
  for (std::size_t i = 0; i < lengths.size(); ++i) {
    archive.bytes += "junk";
    archive.waves.push_back(WaveOf(lengths[i], static_cast<char>('a' + i % 26)));
    archive.bytes += archive.waves.back();
  }
  return archive;
}

int WavesInOrder(const fs::path& folder, const Archive& archive, std::string* why) {
  if (!fs::exists(folder))
    return 0;
  const std::vector<std::string> entries = Entries(folder);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::string name = "wave" + std::to_string(i + 1) + ".wav";
    if (std::find(entries.begin(), entries.end(), name) == entries.end() ||
        i >= archive.waves.size()) {
      *why = "the folder holds " + std::to_string(entries.size()) + " entries, the first " +
             entries.front() + ", not wave1.wav to wave" + std::to_string(entries.size()) + ".wav";
      return -1;
    }
    const std::string bytes = ReadFile(folder / name);
    const std::string& wave = archive.waves[i];
    const bool whole = bytes == wave;
    // Only the last wave may be a mere prefix, and an empty file counts as one; a file longer than
    // its wave fails here.
    if (!whole && (i + 1 < entries.size() || wave.compare(0, bytes.size(), bytes) != 0)) {
      *why = name + " (" + std::to_string(bytes.size()) + " bytes) is neither whole nor begun";
      return -1;
    }
    if (!whole)
      return static_cast<int>(i);
  }
  return static_cast<int>(entries.size());
}

std::string WithoutOffset(const std::string& output) {
  static const std::regex offset("in module tallowmere at [0-9A-F]{1,8}");
  return std::regex_replace(output, offset, "in module tallowmere at X");
}

}  // namespace e2e
