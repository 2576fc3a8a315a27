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
#include "tallowmere/archive/page_aligned_bytes.h"
#include "tallowmere/system/archive.h"

namespace tallowmere {

/// A file archive, read by positioned reads of its file only where and when its
/// bytes are asked for, into buffers of fixed size: the memory it takes stays
/// the same whatever the archive's size, and it starts no thread. The system's
/// own read-ahead, which sees the archive read in order, keeps the reads off
/// the disk; the scan and the copies of the waves all read the same file.
class ArchiveReader : public Archive {
 public:
  /// Reads are at most `window_bytes` long (at least a RIFF header's 12 bytes).
  /// Throws std::bad_alloc when the scan's buffer and one copy's cannot be
  /// had; waves copied at once take one more buffer each, made when first
  /// needed and kept. Its waves' files come from `create`.
  ArchiveReader(std::unique_ptr<ArchiveFile> file, std::uint64_t size,
                std::optional<FileIdentity> identity, std::size_t window_bytes,
                WaveCreator create);

  std::uint64_t Size() const override { return size_; }
  std::optional<FileIdentity> Identity() const override { return identity_; }
  ArchiveView View(std::uint64_t offset, std::size_t at_least) override;
  std::unique_ptr<WaveFile> CreateWave(const std::string& path, WaveOpen open) override {
    return create_(path, identity_, open);
  }
  CopyOutcome CopyWave(WaveFile& wave, std::uint64_t offset, std::uint64_t length) override;

 private:
  using Buffer = PageAlignedBytes;

  bool Holds(std::uint64_t offset, std::uint64_t length) const;
  ReadOutcome ReadForScan(std::uint64_t offset, std::uint64_t wanted);
  ArchiveRead Fill(std::uint64_t offset, std::uint64_t length, std::size_t carried);
  CopyOutcome CopyThroughBuffer(WaveFile& wave, std::uint64_t offset, std::uint64_t length);
  CopyOutcome CopyThrough(std::span<std::byte> buffer, WaveFile& wave, std::uint64_t offset,
                          std::uint64_t length);
  Buffer TakeCopyBuffer();
  void GiveBack(Buffer buffer);

  std::unique_ptr<ArchiveFile> file_;
  std::uint64_t size_;
  std::optional<FileIdentity> identity_;
  // The longest read, and the grid the copies' reads end on.
  std::size_t piece_bytes_;
  WaveCreator create_;
  // The scan's buffer, with room in front for the end of what it read before.
  Buffer scan_buffer_;
  // What the scan's buffer holds now.
  std::uint64_t window_offset_ = 0;
  const std::byte* window_data_ = nullptr;
  std::size_t window_length_ = 0;
  // Copy buffers that no copy holds now.
  std::mutex copy_buffers_mutex_;
  std::vector<Buffer> copy_buffers_;
};

}  // namespace tallowmere

#endif  // TALLOWMERE_ARCHIVE_ARCHIVE_READER_H_
