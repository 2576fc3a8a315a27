#ifndef TALLOWMERE_SYSTEM_WINDOWED_ARCHIVE_H_
#define TALLOWMERE_SYSTEM_WINDOWED_ARCHIVE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tallowmere/system/archive.h"
#include "tallowmere/system/archive_reader.h"
#include "tallowmere/system/archive_stream.h"
#include "tallowmere/system/page_aligned_bytes.h"
#include "tallowmere/system/read_ahead.h"

namespace tallowmere {

/// How the scan's windows are read.
enum class ScanReads {
  kWhenAsked,  // each window when View asks for it
  // The window after one the scan walks into is read on a thread of its own
  // meanwhile; a wave the scan jumps over is not read ahead. Where the run
  // copies its waves through the windows, the archive is read instead as one
  // stream, once and in order, ahead of the scan and the copies, which both
  // take their bytes from it.
  kAhead,
};

/// Where the copies of the waves read their bytes, where the scan reads ahead.
enum class CopiesRead {
  // From the chunks of one stream that reads the archive once, in order: what
  // a disk serves best.
  kFromOneStream,
  // Each from the archive at its own offset: faster where the archive is in
  // memory already (two threads each copy their wave's bytes while they are
  // in the processor's cache), and where the system copies the waves itself.
  kEachFromTheArchive,
};

/// How far a system's own way of copying got before the window takes over.
enum class SystemCopyStop {
  kNotTaken,     // the system's copy is not the faster way for this range
  kDone,         // every byte was copied
  kLeftOff,      // it copied what it could; the window copies the rest
  kWriteFailed,  // the wave's file is full or at its size limit
};

struct SystemCopy {
  std::uint64_t copied = 0;
  SystemCopyStop stop = SystemCopyStop::kNotTaken;
};

/// An archive read through windows of fixed size: the memory it takes stays
/// the same whatever the archive's size. A platform supplies the file it reads
/// and the wave files, and may copy a wave by its own means where that is
/// faster before CopyTo (in its CopyWave); the window moves to wherever the
/// bytes asked for are.
class WindowedArchive : public Archive {
 public:
  /// The chunks of the stream: few, so that a chunk is still in the
  /// processor's cache when it is scanned and copied; a copy that comes to a
  /// chunk read into again reads its bytes from the page cache, where the
  /// stream just brought them (the counts measured are in bench/README.md).
  /// Any number from 2 on reads every chunk it is asked for.
  static constexpr std::size_t kStreamChunks = 8;

  /// Throws std::bad_alloc when the windows' memory cannot be had: one for the
  /// scan and one for the copies, of `window_bytes` each. Waves copied at once
  /// take one more copy window each, made when first needed and kept; reading
  /// ahead takes four more of at most 256 KiB, made when it starts (the scan
  /// reads each window itself when they or a thread cannot be had); reading
  /// as one stream, where `copies_read` says so,
  /// takes `stream_chunks` chunks of at most 256 KiB instead. Its waves' files come from
  /// `create`; its thread, if any, from `threads` (plain threads when none is
  /// given).
  WindowedArchive(std::unique_ptr<ArchiveReader> reader, std::uint64_t size,
                  std::optional<FileIdentity> identity, std::size_t window_bytes,
                  WaveCreator create, ScanReads scan_reads = ScanReads::kWhenAsked,
                  ThreadStarter* threads = nullptr,
                  CopiesRead copies_read = CopiesRead::kFromOneStream,
                  std::size_t stream_chunks = kStreamChunks);

  std::uint64_t Size() const override { return size_; }
  std::optional<FileIdentity> Identity() const override { return identity_; }
  ArchiveView View(std::uint64_t offset, std::size_t at_least) override;
  void WillCopyWaves() override;
  std::unique_ptr<WaveFile> CreateWave(const std::string& path, WaveOpen open) override {
    return create_(path, identity_, open);
  }
  CopyOutcome CopyWave(WaveFile& wave, std::uint64_t offset, std::uint64_t length) override {
    return CopyTo(wave, offset, length);
  }
  /// Copies the `length` bytes at `offset` into `wave` once the system's own
  /// copy of them got as far as `system` says (by default it was not taken):
  /// whatever it did not copy goes through the window, which also finds out
  /// why it stopped (the archive cut short, a read error).
  CopyOutcome CopyTo(WaveFile& wave, std::uint64_t offset, std::uint64_t length,
                     SystemCopy system = {});

 private:
  using Window = PageAlignedBytes;

  bool Holds(std::uint64_t offset, std::uint64_t length) const;
  ReadOutcome ReadFromStream(std::uint64_t offset, std::uint64_t wanted);
  ReadOutcome ReadIntoWindow(std::uint64_t offset, std::uint64_t wanted);
  bool ViewFromStream(std::uint64_t offset, std::uint64_t length);
  CopyOutcome CopyFromStream(WaveFile& wave, std::uint64_t offset, std::uint64_t length);
  ArchiveRead Fill(std::uint64_t offset, std::uint64_t length, std::size_t carried);
  bool TakeReadAhead(std::uint64_t offset, std::uint64_t length);
  void ReadAheadFrom(std::uint64_t offset);
  std::size_t StepBytes() const;
  CopyOutcome CopyThroughWindow(WaveFile& wave, std::uint64_t offset, std::uint64_t length);
  CopyOutcome CopyThrough(std::span<std::byte> window, WaveFile& wave, std::uint64_t offset,
                          std::uint64_t length);
  Window TakeCopyWindow();
  void GiveBack(Window window);

  std::unique_ptr<ArchiveReader> reader_;
  std::uint64_t size_;
  std::optional<FileIdentity> identity_;
  std::size_t window_bytes_;
  WaveCreator create_;
  PlainThreads plain_threads_;
  ThreadStarter& threads_;
  // The window the scan reads into itself.
  Window own_window_;
  // The scan's window now: its own or one read ahead.
  std::uint64_t window_offset_ = 0;
  const std::byte* window_data_ = nullptr;
  std::size_t window_length_ = 0;
  // Copy windows that no copy holds now.
  std::mutex copy_windows_mutex_;
  std::vector<Window> copy_windows_;
  ScanReads scan_reads_;
  CopiesRead copies_read_;
  std::size_t stream_chunks_;
  // What the scan reads at its next step on from the window it has: a whole
  // window, but less near where it last jumped over a wave.
  std::uint64_t walk_bytes_;
  // Made when first reading ahead; after the reader, so that it ends (and
  // waits for its read) before the reader goes.
  std::unique_ptr<ReadAhead> read_ahead_;
  // Made when the run says it copies its waves (WillCopyWaves), in place of
  // reading ahead; after the reader, as the read ahead.
  std::unique_ptr<ArchiveStream> stream_;
  // The chunk of the stream the scan's window is in; given back before the
  // stream goes.
  ArchiveStream::Chunk scan_chunk_;
};

}  // namespace tallowmere

#endif  // TALLOWMERE_SYSTEM_WINDOWED_ARCHIVE_H_
