#ifndef TALLOWMERE_SYSTEM_ARCHIVE_H_
#define TALLOWMERE_SYSTEM_ARCHIVE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "tallowmere/system/failure.h"
#include "tallowmere/system/file_identity.h"
#include "tallowmere/system/wave_file.h"

namespace tallowmere {

class ChunkCache;

/// Bytes of the archive from some offset on, valid until the archive's next
/// read, or the failure of that read (kReadFailed, kCutShort).
struct ArchiveView {
  std::span<const std::byte> bytes;
  std::optional<Failure> failure;
};

/// An open archive. It owns everything it came from (a descriptor or handle,
/// the memory it reads into) and makes its waves' files itself, so that each
/// system copies between its own kinds of file; it closes when the object goes.
/// Its memory does not grow with its size.
class Archive {
 public:
  virtual ~Archive() = default;

  /// Its size in bytes, as it was when opened.
  virtual std::uint64_t Size() const = 0;

  /// Which file it is, so that no wave is ever written over it; nothing for a
  /// source that is not a file of the file system.
  virtual std::optional<FileIdentity> Identity() const = 0;

  /// The bytes from `offset` (below Size()) on: at least `at_least` of them,
  /// fewer only where the archive ends, and as many more as come at no extra
  /// cost.
  virtual ArchiveView View(std::uint64_t offset, std::size_t at_least) = 0;

  /// The chunks it reads through, for the run to read them ahead on a thread
  /// (PrefetchThread); none for an archive held in memory.
  virtual ChunkCache* Chunks() { return nullptr; }

  /// Creates the file of a wave to be named `path`, as WaveCreator says for
  /// `open`, checked against this archive's identity; null when it cannot be
  /// had.
  virtual std::unique_ptr<WaveFile> CreateWave(const std::string& path, WaveOpen open) = 0;

  /// Writes the `length` bytes from `offset` into `wave`; they lie inside
  /// Size(). Several waves may be written at once, from several threads,
  /// while one other thread calls View; View's bytes stay where they are.
  /// Nothing when every byte is written; else kReadFailed, kCutShort or
  /// kWriteFailed.
  virtual std::optional<Failure> CopyWave(WaveFile& wave, std::uint64_t offset,
                                          std::uint64_t length) = 0;

  /// As CopyWave, on the thread that calls View, between two of its calls:
  /// bytes that the last View showed may be taken from where they lie.
  virtual std::optional<Failure> CopyWaveBetweenViews(WaveFile& wave, std::uint64_t offset,
                                                      std::uint64_t length) {
    return CopyWave(wave, offset, length);
  }

  /// Creates the wave file at `path`, replacing what stands there, and writes
  /// the `length` bytes from `offset` into it, on the thread that calls View.
  /// The file is created even for no bytes. kCannotCreate when it cannot be
  /// had safely.
  std::optional<Failure> WriteWave(const std::string& path, std::uint64_t offset,
                                   std::uint64_t length) {
    const std::unique_ptr<WaveFile> wave = CreateWave(path, WaveOpen::kReplacing);
    if (!wave)
      return FailureMet(FailureKind::kCannotCreate, path);
    return CopyWaveBetweenViews(*wave, offset, length);
  }
};

}  // namespace tallowmere

#endif  // TALLOWMERE_SYSTEM_ARCHIVE_H_
