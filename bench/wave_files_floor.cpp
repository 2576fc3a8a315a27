// wave_files_floor [--window SIZE] MANIFEST ARCHIVE PREFIX
//
// The floor the benchmark holds the tool's wave writing against: creates
// PREFIX + "waveN.wav" for the Nth "offset length" line of MANIFEST and fills
// it from ARCHIVE with the tool's own objects (the archive the POSIX platform
// opens, which creates the wave files and copies into them). No scan, no
// console: what is left is the cost of creating and writing the files.
//
// --window SIZE opens the archive with a window of SIZE bytes (K, M or G
// suffixes) and without the kernel's copy, so that it copies through that
// window.

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "size_argument.h"
#include "tallowmere/failure/failure.h"
#include "tallowmere/platform/archive_posix.h"
#include "tallowmere/system/platform.h"

namespace {

struct WaveRange {
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
};

std::vector<WaveRange> ReadManifest(const std::string& path) {
  std::ifstream in(path);
  std::vector<WaveRange> waves;
  WaveRange wave;
  while (in >> wave.offset >> wave.length)
    waves.push_back(wave);
  return waves;
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<std::uint64_t> window;
  if (argc == 6 && std::string_view(argv[1]) == "--window") {
    window = fixture::ParseSize(argv[2]);
    argv += 2;
    argc -= 2;
  }
  if (argc != 4 || (window && (*window < 12 || *window > (std::uint64_t{1} << 30)))) {
    std::fprintf(stderr, "usage: wave_files_floor [--window SIZE] MANIFEST ARCHIVE PREFIX\n");
    return 2;
  }
  const std::vector<WaveRange> waves = ReadManifest(argv[1]);
  // Without --window, the window the tool itself opens the archive with.
  const std::size_t longest_read =
      window ? static_cast<std::size_t>(*window) : tallowmere::PlatformOptions{}.longest_read;
  tallowmere::Result<std::unique_ptr<tallowmere::Archive>> opened =
      tallowmere::posix::OpenArchive(argv[2], longest_read,
                                     window ? tallowmere::posix::KernelCopy::kNever
                                            : tallowmere::posix::KernelCopy::kWhereTheSystemCan);
  if (!opened) {
    std::fprintf(stderr, "wave_files_floor: cannot open %s\n", argv[2]);
    return 1;
  }
  tallowmere::Archive& archive = **opened;
  const std::string prefix = argv[3];
  for (std::size_t i = 0; i < waves.size(); ++i) {
    const std::string path = prefix + "wave" + std::to_string(i + 1) + ".wav";
    const std::optional<tallowmere::Failure> failure =
        archive.WriteWave(path, waves[i].offset, waves[i].length);
    if (failure) {
      std::fprintf(stderr, "wave_files_floor: %s: %s\n", path.c_str(),
                   tallowmere::MessageOf(*failure).c_str());
      return 1;
    }
  }
  return 0;
}
