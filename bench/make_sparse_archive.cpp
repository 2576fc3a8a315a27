// make_sparse_archive SIZE ARCHIVE MANIFEST
//
// Writes a sparse archive of SIZE bytes (K, M or G suffixes as make_archive
// takes them) that is all holes except for a few waves at far offsets: across
// the 4 GiB line, past 4, 16 and 20 GiB (one of 256 MiB, copied in many
// steps), near the end, and one that ends exactly at the archive's last byte.
// Placements that do not fit SIZE are left out; the last one always fits.
// MANIFEST gets "offset length" for each wave, in order, as make_archive writes
// it. The archive costs the disk only its waves, so it can be far larger than
// the machine's memory.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "archive_builder.h"
#include "manifest.h"
#include "size_argument.h"
#include "wave_maker.h"

namespace {

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;

struct Placement {
  std::uint64_t offset;
  std::uint64_t length;  // even, as a PCM wave of 16-bit mono samples is
};

// Odd offsets and lengths that are no multiple of a page, so that the copies
// are the unaligned ones a real archive gives.
const Placement kPlacements[] = {
    {1 * kMiB + 3, 2 * kMiB + 246},
    {4 * kGiB - 1000 * 1000 - 1, 3 * kMiB + 10},  // crosses the 4 GiB line
    {4 * kGiB + 8 * kMiB + 12345, 1 * kMiB + 4096},
    {16 * kGiB + 7, 5 * kMiB + 2},
    {20 * kGiB + 1001, 256 * kMiB + 88},
    {39 * kGiB + 3, 4 * kMiB + 18},
};

// The last wave ends exactly where the archive does.
constexpr std::uint64_t kLastLength = 1 * kMiB + 44;

std::vector<Placement> PlacementsFor(std::uint64_t size) {
  if (size < kLastLength)
    throw std::invalid_argument("the archive is too small for its last wave");
  const std::uint64_t last_offset = size - kLastLength;
  std::vector<Placement> placements;
  for (const Placement& placement : kPlacements) {
    // Waves apart, so that the scan finds each on its own.
    if (!placements.empty() &&
        placement.offset < placements.back().offset + placements.back().length)
      throw std::logic_error("placements overlap");
    if (placement.offset + placement.length <= last_offset)
      placements.push_back(placement);
  }
  placements.push_back({last_offset, kLastLength});
  return placements;
}

void WriteAt(int fd, const fixture::Bytes& bytes, std::uint64_t offset) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n =
        ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      throw std::runtime_error(std::string("cannot write the archive: ") + std::strerror(errno));
    done += static_cast<std::size_t>(n);
  }
}

void WriteArchive(std::uint64_t size, const std::string& path,
                  const std::vector<Placement>& placements) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0)
    throw std::runtime_error("cannot create " + path + ": " + std::strerror(errno));
  try {
    if (::ftruncate(fd, static_cast<off_t>(size)) != 0)
      throw std::runtime_error(std::string("cannot size the archive: ") + std::strerror(errno));
    double tone_hz = 220.0;
    for (const Placement& placement : placements) {
      WriteAt(fd, fixture::MakePcmWaveOfSize(placement.length, tone_hz), placement.offset);
      tone_hz += 110.0;
    }
  } catch (...) {
    ::close(fd);
    throw;
  }
  if (::close(fd) != 0)
    throw std::runtime_error(std::string("cannot write the archive: ") + std::strerror(errno));
}

void WriteManifestFile(const std::string& path, const std::vector<Placement>& placements) {
  std::vector<fixture::PlacedWave> waves;
  for (const Placement& placement : placements)
    waves.push_back({placement.offset, placement.length});
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  fixture::WriteManifest(waves, out);
  out.close();
  if (!out)
    throw std::runtime_error("cannot write " + path);
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<std::uint64_t> size = argc == 4 ? fixture::ParseSize(argv[1]) : std::nullopt;
  if (!size) {
    std::fprintf(stderr, "usage: make_sparse_archive SIZE ARCHIVE MANIFEST\n");
    return 2;
  }
  try {
    const std::vector<Placement> placements = PlacementsFor(*size);
    WriteArchive(*size, argv[2], placements);
    WriteManifestFile(argv[3], placements);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "make_sparse_archive: %s\n", failure.what());
    return 1;
  }
  return 0;
}
