#ifndef TALLOWMERE_SYSTEM_ARCHIVE_STREAM_H_
#define TALLOWMERE_SYSTEM_ARCHIVE_STREAM_H_

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "tallowmere/system/archive_reader.h"
#include "tallowmere/system/page_aligned_bytes.h"
#include "tallowmere/system/thread_starter.h"

namespace tallowmere {

/// The archive read once, in order, in chunks of fixed size, a few chunks
/// ahead of the furthest place anyone has asked for: what a disk serves best,
/// and what its own read-ahead follows. The scan and the waves' writers take
/// their bytes from the chunks read, so that no byte is read twice while the
/// chunk holding it is still in memory. Memory is a fixed number of chunks:
/// a chunk nobody holds is read into again once it lies behind every place
/// asked for; who asks for it after that gets nothing, and reads the bytes
/// itself.
class ArchiveStream {
 public:
  /// A chunk held by whoever asked for it: `length` bytes at `offset`, from
  /// `data` on, with room for `room_in_front` bytes before `data` that only
  /// the scan writes into. When `outcome` is not kRead, the read met an error
  /// or the archive's end after those bytes, and nothing is read after it.
  class Chunk {
   public:
    Chunk() = default;
    Chunk(Chunk&& other) noexcept { *this = std::move(other); }
    Chunk& operator=(Chunk&& other) noexcept;
    ~Chunk() { Release(); }

    explicit operator bool() const { return stream_ != nullptr; }
    std::uint64_t offset() const { return offset_; }
    std::uint64_t end() const { return offset_ + length_; }
    std::byte* data() const { return data_; }
    std::size_t length() const { return length_; }
    ReadOutcome outcome() const { return outcome_; }
    /// True when the `length` bytes at `offset` were read into it.
    bool Holds(std::uint64_t offset, std::uint64_t length) const {
      return offset >= offset_ && offset <= end() && length <= end() - offset;
    }
    /// Gives it back before the object goes.
    void Release();

   private:
    friend class ArchiveStream;
    ArchiveStream* stream_ = nullptr;
    std::uint64_t index_ = 0;
    std::uint64_t offset_ = 0;
    std::byte* data_ = nullptr;
    std::size_t length_ = 0;
    ReadOutcome outcome_ = ReadOutcome::kRead;
  };

  /// Chunks of `chunk_bytes` from the archive's start up to `archive_size`, `chunks` of
  /// them in memory, each with `room_in_front` bytes before it; read on a
  /// thread from `threads` and by whoever waits for one. Throws
  /// std::bad_alloc or, when the system gives no thread, std::system_error.
  ArchiveStream(ArchiveReader& reader, std::uint64_t archive_size,
                std::size_t chunk_bytes, std::size_t room_in_front, std::size_t chunks,
                ThreadStarter& threads);
  /// Waits for a read under way. Every chunk handed out is given back first.
  ~ArchiveStream();
  ArchiveStream(const ArchiveStream&) = delete;
  ArchiveStream& operator=(const ArchiveStream&) = delete;

  /// The chunk that holds the byte at `offset` (below the archive's size),
  /// once read (it reads chunks itself while it waits); empty when that chunk
  /// was read into again since, or lies after a chunk whose read stopped.
  /// Chunks may be asked for from several threads at once.
  Chunk Take(std::uint64_t offset);
  /// Where the chunk holding `offset` ends.
  std::uint64_t ChunkEnd(std::uint64_t offset) const;

 private:
  // A chunk in the order read, while its buffer holds it.
  struct Slot {
    std::size_t buffer = 0;
    std::size_t length = 0;
    bool done = false;
    bool held = true;  // false once its buffer is read into again
    unsigned users = 0;
    ArchiveRead read;
  };

  std::uint64_t ChunkCount() const;
  Slot* SlotLocked(std::uint64_t index);
  bool ReadyToReadLocked();
  void ReadNextLocked(std::unique_lock<std::mutex>& lock);
  void GiveBack(std::uint64_t index);
  void Run();

  ArchiveReader& reader_;
  std::uint64_t archive_size_;
  std::size_t chunk_bytes_;
  std::size_t room_in_front_;
  std::vector<PageAlignedBytes> buffers_;

  std::mutex mutex_;
  std::condition_variable to_reader_;
  std::condition_variable to_takers_;
  // Buffers no chunk is in.
  std::vector<std::size_t> free_;
  // The chunks from `first_index_` to `next_index_`, read or being read.
  std::deque<Slot> slots_;
  std::uint64_t first_index_ = 0;
  std::uint64_t next_index_ = 0;
  // The furthest chunk asked for; reading goes a few chunks past it.
  std::uint64_t furthest_asked_ = 0;
  // The chunks waited for now: never read into again before they are taken.
  std::vector<std::uint64_t> awaited_;
  // The first chunk whose read stopped: nothing after it is handed out.
  std::optional<std::uint64_t> stopped_at_;
  // Whether the last look for a buffer found none: a chunk given back may
  // then be what a read waits for.
  bool short_of_buffers_ = false;
  bool ending_ = false;
  // Last, so that it starts after everything it uses is made.
  std::thread thread_;
};

}  // namespace tallowmere

#endif  // TALLOWMERE_SYSTEM_ARCHIVE_STREAM_H_
