#ifndef TALLOWMERE_ARCHIVE_MEMORY_ARCHIVE_H_
#define TALLOWMERE_ARCHIVE_MEMORY_ARCHIVE_H_

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "tallowmere/system/archive.h"

namespace tallowmere {

/// An archive held whole in memory: a source that can only be read once, from
/// start to end (a pipe, a character device), and the unit tests' archives.
class MemoryArchive : public Archive {
 public:
  /// Its waves' files come from `create`. `longest_read`
  /// caps how much one View shows, so that tests can walk an archive through
  /// many small windows. Its bytes are only read once it is made, so waves can
  /// be written from several threads at once.
  MemoryArchive(std::vector<std::byte> bytes, WaveCreator create,
                std::optional<FileIdentity> identity = std::nullopt,
                std::size_t longest_read = std::numeric_limits<std::size_t>::max());

  std::uint64_t Size() const override { return bytes_.size(); }
  std::optional<FileIdentity> Identity() const override { return identity_; }
  ArchiveView View(std::uint64_t offset, std::size_t at_least) override;
  std::unique_ptr<WaveFile> CreateWave(const std::string& path, WaveOpen open) override {
    return create_(path, identity_, open);
  }
  std::optional<Failure> CopyWave(WaveFile& wave, std::uint64_t offset,
                                  std::uint64_t length) override;

 private:
  std::vector<std::byte> bytes_;
  WaveCreator create_;
  std::optional<FileIdentity> identity_;
  std::size_t longest_read_;
};

}  // namespace tallowmere

#endif  // TALLOWMERE_ARCHIVE_MEMORY_ARCHIVE_H_
