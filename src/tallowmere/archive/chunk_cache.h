#ifndef TALLOWMERE_ARCHIVE_CHUNK_CACHE_H_
#define TALLOWMERE_ARCHIVE_CHUNK_CACHE_H_

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "tallowmere/archive/archive_file.h"
#include "tallowmere/archive/page_aligned_bytes.h"

namespace tallowmere {

/// Which chunks the cache reads ahead.
enum class PrefetchOrder {
  // Only where the scan walks on in whole chunks, none after it jumps (over a
  // wave, whose bytes its writer reads itself): in memory, a writer's own read
  // of its wave is faster than chunks handed over from another thread.
  kWhereTheScanWalks,
  // Every chunk in order, none skipped, and whoever asks for a chunk past
  // those read waits until the reads reach it: on disk, so that the disk is
  // read as one stream, the order it serves best, and the system's own read
  // ahead follows it. What a writer then reads itself is in memory already.
  kInOrder,
};

/// The archive's chunks that the scan and the waves' writers share: chunks of
/// fixed size on a grid from the archive's start, a fixed number of them in
/// memory. Whoever asks for a chunk that is not here (a miss) reads the bytes
/// into a buffer of its own; chunks come here only where the scan walks on in
/// whole chunks, or everywhere in order (PrefetchOrder), read ahead by the
/// thread that runs Prefetch and by takers that wait for a chunk meanwhile. A
/// chunk nobody holds is read into again once it lies behind the furthest one
/// asked for.
class ChunkCache {
 public:
  /// A chunk held by whoever took it: `length()` bytes at `offset()`, from
  /// `data()` on, with room for `room_in_front` bytes before `data()` that only
  /// the scan writes into. When `failure()` holds one, the read met an
  /// error or the archive's end after those bytes, and nothing is read ahead
  /// after it.
  class Chunk {
   public:
    Chunk() = default;
    Chunk(Chunk&& other) noexcept { *this = std::move(other); }
    Chunk& operator=(Chunk&& other) noexcept;
    ~Chunk() { Release(); }

    explicit operator bool() const { return cache_ != nullptr; }
    std::uint64_t offset() const { return offset_; }
    std::uint64_t end() const { return offset_ + length_; }
    std::byte* data() const { return data_; }
    std::size_t length() const { return length_; }
    const std::optional<Failure>& failure() const { return failure_; }
    /// True when the `length` bytes at `offset` were read into it.
    bool Holds(std::uint64_t offset, std::uint64_t length) const {
      return offset >= offset_ && offset <= end() && length <= end() - offset;
    }
    /// Gives it back before the object goes.
    void Release();

   private:
    friend class ChunkCache;
    ChunkCache* cache_ = nullptr;
    std::size_t slot_ = 0;
    std::uint64_t offset_ = 0;
    std::byte* data_ = nullptr;
    std::size_t length_ = 0;
    std::optional<Failure> failure_;
  };

  /// Chunks of `chunk_bytes` of `file` up to `size`, `chunks` of them (at
  /// least 2), each with `room_in_front` bytes before it, read ahead in
  /// `order`. Throws std::bad_alloc.
  ChunkCache(ArchiveFile& file, std::uint64_t size, std::size_t chunk_bytes,
             std::size_t room_in_front, std::size_t chunks, PrefetchOrder order);
  ChunkCache(const ChunkCache&) = delete;
  ChunkCache& operator=(const ChunkCache&) = delete;

  /// Where the chunk holding `offset` ends.
  std::uint64_t ChunkEnd(std::uint64_t offset) const;

  /// The chunk that holds `offset`, once read, where it is here, being read or
  /// within the read ahead (the thread waits for it, reading chunks itself
  /// meanwhile); empty (a miss) otherwise, and where it lies after a chunk
  /// whose read stopped. Chunks may be taken from several threads at once.
  Chunk Take(std::uint64_t offset);

  /// From now on chunks are read ahead, up to `depth` chunks past the
  /// furthest one asked for, in the cache's order, until StopPrefetch.
  void StartPrefetch(std::size_t depth);
  /// The scan walks on from `offset` in whole chunks: where only its walk is
  /// read ahead, chunks are read ahead from there on.
  void ScanWalksFrom(std::uint64_t offset);
  /// The scan jumped (over a wave): where only its walk is read ahead, none
  /// is until it walks on again.
  void ScanJumped();
  /// Reads chunks ahead as they are wanted, until StopPrefetch: the work of
  /// the prefetch thread.
  void Prefetch();
  /// Reads no more ahead, and ends Prefetch; a read under way ends first.
  void StopPrefetch();

 private:
  enum class State { kEmpty, kReading, kRead };
  // A buffer and the chunk it holds. Guarded by mutex_.
  struct Slot {
    State state = State::kEmpty;
    std::uint64_t index = 0;
    unsigned users = 0;
    ArchiveRead read;
  };

  std::uint64_t ChunkCount() const;
  std::optional<std::size_t> FindLocked(std::uint64_t index) const;
  bool WithinReachLocked(std::uint64_t index) const;
  bool WantsReadLocked() const;
  std::optional<std::size_t> SlotToReadIntoLocked() const;
  bool ReadNextLocked(std::unique_lock<std::mutex>& lock);
  void GiveBack(std::size_t slot);
  std::byte* DataOf(std::size_t slot) const { return buffers_[slot].get() + room_in_front_; }

  ArchiveFile& file_;
  std::uint64_t size_;
  std::size_t chunk_bytes_;
  std::size_t room_in_front_;
  PrefetchOrder order_;
  std::vector<PageAlignedBytes> buffers_;

  // Everything below is guarded by mutex_; the takers and the prefetch
  // thread all read and write it, the buffers' bytes only outside the lock,
  // into a slot being read (the one thread reading it) or out of one read
  // (any taker holding it).
  std::mutex mutex_;
  std::condition_variable to_prefetch_;
  std::condition_variable to_takers_;
  std::vector<Slot> slots_;
  // How far past the furthest chunk asked for chunks are read ahead (none
  // before StartPrefetch), and how far now: none where the scan jumped and
  // only its walk is read ahead.
  std::size_t depth_ = 0;
  std::size_t depth_now_ = 0;
  // The next chunk to read ahead, and the furthest chunk asked for.
  std::uint64_t next_index_ = 0;
  std::uint64_t furthest_asked_ = 0;
  // The chunks waited for now: never read into again before they are taken.
  std::vector<std::uint64_t> awaited_;
  // The first chunk whose read stopped: nothing after it is read ahead or
  // handed out.
  std::optional<std::uint64_t> stopped_at_;
  // Whether the last look for a buffer to read into found none: a chunk
  // given back may then be what a read waits for.
  bool short_of_slots_ = false;
  bool stopping_ = false;
};

}  // namespace tallowmere

#endif  // TALLOWMERE_ARCHIVE_CHUNK_CACHE_H_
