#ifndef TALLOWMERE_ARCHIVE_ARCHIVE_READER_H_
#define TALLOWMERE_ARCHIVE_ARCHIVE_READER_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tallowmere/archive/archive_file.h"
#include "tallowmere/archive/chunk_cache.h"
#include "tallowmere/archive/page_aligned_bytes.h"
#include "tallowmere/system/archive.h"

namespace tallowmere {

/// A file archive, read by positioned reads of its file, in pieces of fixed
/// size: the memory it takes stays the same whatever the archive's size. The
/// scan and the waves' copies take their bytes from one cache of chunks where
/// it holds them (read ahead by the thread the run starts, PrefetchThread)
/// and read them into buffers of their own where it does not.
class ArchiveReader : public Archive {
 public:
  /// Reads are at most `longest_read` long (at least a RIFF header's 12 bytes).
  /// Throws std::bad_alloc when the cache, the scan's buffer and one copy's
  /// cannot be had; waves copied at once take one more buffer each, made when
  /// first needed and kept. Its waves' files come from `create`.
  ArchiveReader(std::unique_ptr<ArchiveFile> file, std::uint64_t size,
                std::optional<FileIdentity> identity, std::size_t longest_read, WaveCreator create);

  std::uint64_t Size() const override { return size_; }
  std::optional<FileIdentity> Identity() const override { return identity_; }
  ArchiveView View(std::uint64_t offset, std::size_t at_least) override;
  std::unique_ptr<WaveFile> CreateWave(const std::string& path, WaveOpen open) override {
    return create_(path, identity_, open);
  }
  std::optional<Failure> CopyWave(WaveFile& wave, std::uint64_t offset,
                                  std::uint64_t length) override;
  std::optional<Failure> CopyWaveBetweenViews(WaveFile& wave, std::uint64_t offset,
                                              std::uint64_t length) override;
  ChunkCache* Chunks() override { return &cache_; }

 private:
  using Buffer = PageAlignedBytes;
  // Whether the scan's window may be read from: only on the scan's thread,
  // between two of its views.
  enum class ScanWindow { kNotAtHand, kAtHand };

  bool Holds(std::uint64_t offset, std::uint64_t length) const;
  std::optional<Failure> ReadForScan(std::uint64_t offset, std::uint64_t wanted);
  bool WalkIntoChunk(std::uint64_t offset, std::uint64_t wanted);
  bool JumpIntoChunk(std::uint64_t offset, std::uint64_t wanted);
  ArchiveRead ReadIntoScanBuffer(std::uint64_t offset, std::uint64_t length, std::size_t carried);
  std::optional<Failure> Copy(WaveFile& wave, std::uint64_t offset, std::uint64_t length,
                              ScanWindow window);
  std::optional<Failure> CopyThroughBuffer(WaveFile& wave, std::uint64_t offset,
                                           std::uint64_t length, ScanWindow window);
  ArchiveRead ReadPiece(std::uint64_t offset, std::span<std::byte> into, ScanWindow window);
  Buffer TakeCopyBuffer();
  void GiveBack(Buffer buffer);

  std::unique_ptr<ArchiveFile> file_;
  std::uint64_t size_;
  std::optional<FileIdentity> identity_;
  // The longest read, the grid the chunks end on, and the piece each wave
  // is written in.
  std::size_t piece_bytes_;
  WaveCreator create_;
  ChunkCache cache_;
  // The scan's own buffer, with room in front for the end of what it read
  // before.
  Buffer scan_buffer_;
  // What the scan sees now: in its own buffer or in scan_chunk_.
  std::uint64_t window_offset_ = 0;
  const std::byte* window_data_ = nullptr;
  std::size_t window_length_ = 0;
  ChunkCache::Chunk scan_chunk_;
  // What the scan reads at its next step on: a whole piece, but less near
  // where it last jumped over a wave.
  std::uint64_t walk_bytes_;
  // Copy buffers that no copy holds now.
  std::mutex copy_buffers_mutex_;
  std::vector<Buffer> copy_buffers_;
};

}  // namespace tallowmere

#endif  // TALLOWMERE_ARCHIVE_ARCHIVE_READER_H_
