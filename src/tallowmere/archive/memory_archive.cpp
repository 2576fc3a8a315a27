/*
 * Serves an archive from one byte vector: View hands out spans into it without copying, and
 * CopyWave writes a stretch of it to a wave's file. Neither changes the vector.
 */
#include "tallowmere/archive/memory_archive.h"

#include <algorithm>
#include <utility>

namespace tallowmere {

MemoryArchive::MemoryArchive(std::vector<std::byte> bytes, WaveCreator create,
                             std::optional<FileIdentity> identity, std::size_t longest_read)
    : bytes_(std::move(bytes)),
      create_(std::move(create)),
      identity_(identity),
      longest_read_(longest_read) {}

ArchiveView MemoryArchive::View(std::uint64_t offset, std::size_t at_least) {
  const std::span<const std::byte> rest = std::span<const std::byte>(bytes_).subspan(offset);
  // With 100 bytes left, `at_least` 8 and a cap of 4, this shows 8: the request outweighs the cap,
  // the end outweighs both.
  return {rest.first(std::min(rest.size(), std::max(at_least, longest_read_))), std::nullopt};
}

std::optional<Failure> MemoryArchive::CopyWave(WaveFile& wave, std::uint64_t offset,
                                               std::uint64_t length) {
  const std::span<const std::byte> chunk =
      std::span<const std::byte>(bytes_).subspan(offset, length);
  if (!wave.WriteAll(chunk))
    return FailureMet(FailureKind::kWriteFailed);
  return std::nullopt;
}

}  // namespace tallowmere
