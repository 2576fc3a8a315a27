#include "tallowmere/archive/chunk_cache.h"

#include <algorithm>

namespace tallowmere {

ChunkCache::Chunk& ChunkCache::Chunk::operator=(Chunk&& other) noexcept {
  if (this != &other) {
    Release();
    cache_ = std::exchange(other.cache_, nullptr);
    slot_ = other.slot_;
    offset_ = other.offset_;
    data_ = other.data_;
    length_ = other.length_;
    failure_ = std::move(other.failure_);
  }
  return *this;
}

void ChunkCache::Chunk::Release() {
  if (cache_ != nullptr)
    std::exchange(cache_, nullptr)->GiveBack(slot_);
}

ChunkCache::ChunkCache(ArchiveFile& file, std::uint64_t size, std::size_t chunk_bytes,
                       std::size_t room_in_front, std::size_t chunks, PrefetchOrder order)
    : file_(file),
      size_(size),
      chunk_bytes_(chunk_bytes),
      room_in_front_(room_in_front),
      order_(order),
      slots_(chunks) {
  for (std::size_t i = 0; i < chunks; ++i)
    buffers_.emplace_back(room_in_front + chunk_bytes);
}

std::uint64_t ChunkCache::ChunkEnd(std::uint64_t offset) const {
  return std::min(size_, (offset / chunk_bytes_ + 1) * chunk_bytes_);
}

std::uint64_t ChunkCache::ChunkCount() const {
  return (size_ + chunk_bytes_ - 1) / chunk_bytes_;
}

ChunkCache::Chunk ChunkCache::Take(std::uint64_t offset) {
  if (offset >= size_)
    return {};
  const std::uint64_t index = offset / chunk_bytes_;
  std::unique_lock<std::mutex> lock(mutex_);
  const auto past_stop = [&] { return stopped_at_ && index > *stopped_at_; };
  if (past_stop() || (!FindLocked(index) && !WithinReachLocked(index)))
    return {};
  if (index > furthest_asked_) {
    furthest_asked_ = index;
    to_prefetch_.notify_one();
  }
  awaited_.push_back(index);
  // Rather than wait while another read is under way, the taker reads the
  // next chunk itself: reads cost more than taking their bytes, and so the
  // threads share them.
  for (;;) {
    const std::optional<std::size_t> slot = FindLocked(index);
    if (slot ? slots_[*slot].state == State::kRead : !WithinReachLocked(index))
      break;
    if (!WantsReadLocked() || !ReadNextLocked(lock))
      to_takers_.wait(lock);
  }
  awaited_.erase(std::find(awaited_.begin(), awaited_.end(), index));
  const std::optional<std::size_t> slot = FindLocked(index);
  if (!slot || past_stop())
    return {};
  Slot& held = slots_[*slot];
  ++held.users;
  Chunk chunk;
  chunk.cache_ = this;
  chunk.slot_ = *slot;
  chunk.offset_ = index * chunk_bytes_;
  chunk.data_ = DataOf(*slot);
  chunk.length_ = held.read.bytes;
  chunk.failure_ = held.read.failure;
  return chunk;
}

void ChunkCache::StartPrefetch(std::size_t depth) {
  const std::lock_guard<std::mutex> lock(mutex_);
  depth_ = depth;
  // In order, reading starts at the archive's first chunk.
  if (order_ == PrefetchOrder::kInOrder)
    depth_now_ = depth;
  stopping_ = false;
}

void ChunkCache::ScanWalksFrom(std::uint64_t offset) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    const std::uint64_t index = offset / chunk_bytes_;
    // Chunks between the last read ahead and here were jumped over; in order,
    // they are read all the same.
    if (order_ == PrefetchOrder::kWhereTheScanWalks)
      next_index_ = std::max(next_index_, index);
    furthest_asked_ = std::max(furthest_asked_, index);
    depth_now_ = depth_;
  }
  to_prefetch_.notify_one();
}

void ChunkCache::ScanJumped() {
  if (order_ == PrefetchOrder::kInOrder)
    return;
  const std::lock_guard<std::mutex> lock(mutex_);
  depth_now_ = 0;
}

void ChunkCache::Prefetch() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    to_prefetch_.wait(lock, [this] {
      if (stopping_ || !WantsReadLocked())
        return stopping_;
      short_of_slots_ = !SlotToReadIntoLocked();
      return !short_of_slots_;
    });
    if (stopping_)
      return;
    ReadNextLocked(lock);
  }
}

void ChunkCache::StopPrefetch() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    depth_ = 0;
    depth_now_ = 0;
  }
  to_prefetch_.notify_all();
  // Takers waiting for a chunk not yet read find it out of reach now.
  to_takers_.notify_all();
}

std::optional<std::size_t> ChunkCache::FindLocked(std::uint64_t index) const {
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    if (slots_[i].state != State::kEmpty && slots_[i].index == index)
      return i;
  }
  return std::nullopt;
}

// True when the chunk `index`, not here, is read ahead in its turn: in order,
// however far past the furthest one asked for it lies.
bool ChunkCache::WithinReachLocked(std::uint64_t index) const {
  if (depth_now_ == 0 || stopped_at_ || index < next_index_ || index >= ChunkCount())
    return false;
  return order_ == PrefetchOrder::kInOrder || index <= furthest_asked_ + depth_now_;
}

bool ChunkCache::WantsReadLocked() const {
  return depth_now_ > 0 && !stopped_at_ && next_index_ < ChunkCount() &&
         next_index_ <= furthest_asked_ + depth_now_;
}

// A buffer to read the next chunk into: an empty one, else that of the
// lowest chunk read that nobody holds or waits for, behind the furthest chunk
// asked for or out of the read ahead's reach.
std::optional<std::size_t> ChunkCache::SlotToReadIntoLocked() const {
  std::optional<std::size_t> lowest;
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    const Slot& slot = slots_[i];
    if (slot.state == State::kEmpty)
      return i;
    if (slot.state != State::kRead || slot.users > 0 ||
        (slot.index >= furthest_asked_ && slot.index <= furthest_asked_ + depth_now_) ||
        std::find(awaited_.begin(), awaited_.end(), slot.index) != awaited_.end())
      continue;
    if (!lowest || slot.index < slots_[*lowest].index)
      lowest = i;
  }
  return lowest;
}

// Reads the next chunk, the lock released meanwhile so that several threads
// can each read one; false when no buffer is free for it.
bool ChunkCache::ReadNextLocked(std::unique_lock<std::mutex>& lock) {
  const std::optional<std::size_t> free = SlotToReadIntoLocked();
  if (!free) {
    short_of_slots_ = true;
    return false;
  }
  const std::size_t index_of_slot = *free;
  const std::uint64_t index = next_index_++;
  slots_[index_of_slot] = {State::kReading, index, 0, {}};
  lock.unlock();
  const std::uint64_t offset = index * chunk_bytes_;
  const ArchiveRead read = file_.ReadAt(
      offset, {DataOf(index_of_slot),
               static_cast<std::size_t>(std::min<std::uint64_t>(chunk_bytes_, size_ - offset))});
  lock.lock();
  // A slot being read is neither taken for another chunk nor handed out.
  Slot& slot = slots_[index_of_slot];
  slot.state = State::kRead;
  slot.read = read;
  if (read.failure && (!stopped_at_ || index < *stopped_at_))
    stopped_at_ = index;
  if (!awaited_.empty())
    to_takers_.notify_all();
  return true;
}

void ChunkCache::GiveBack(std::size_t slot) {
  bool wake = false;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    // Its buffer may be what the next read waits for; only then are the
    // threads woken, as most chunks are given back while reads go on.
    wake = --slots_[slot].users == 0 && short_of_slots_;
    if (wake)
      short_of_slots_ = false;
  }
  if (wake) {
    to_prefetch_.notify_one();
    to_takers_.notify_all();
  }
}

}  // namespace tallowmere
