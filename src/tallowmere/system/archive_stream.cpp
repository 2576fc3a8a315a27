#include "tallowmere/system/archive_stream.h"

#include <algorithm>
#include <utility>

namespace tallowmere {
namespace {

// Chunks read past the furthest one asked for: enough for the next read to be
// under way while the one before is taken, few enough that the chunks behind
// stay in memory for the waves that lie in them.
constexpr std::uint64_t kChunksAhead = 4;

}  // namespace

ArchiveStream::Chunk& ArchiveStream::Chunk::operator=(Chunk&& other) noexcept {
  if (this != &other) {
    Release();
    stream_ = std::exchange(other.stream_, nullptr);
    index_ = other.index_;
    offset_ = other.offset_;
    data_ = other.data_;
    length_ = other.length_;
    outcome_ = other.outcome_;
  }
  return *this;
}

void ArchiveStream::Chunk::Release() {
  if (stream_ != nullptr)
    std::exchange(stream_, nullptr)->GiveBack(index_);
}

ArchiveStream::ArchiveStream(ArchiveReader& reader, std::uint64_t archive_size,
                             std::size_t chunk_bytes, std::size_t room_in_front,
                             std::size_t chunks, ThreadStarter& threads)
    : reader_(reader),
      archive_size_(archive_size),
      chunk_bytes_(chunk_bytes),
      room_in_front_(room_in_front) {
  for (std::size_t i = 0; i < chunks; ++i) {
    buffers_.emplace_back(room_in_front + chunk_bytes);
    free_.push_back(i);
  }
  thread_ = threads.Start([this] { Run(); });
}

ArchiveStream::~ArchiveStream() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
  }
  to_reader_.notify_one();
  thread_.join();
}

ArchiveStream::Chunk ArchiveStream::Take(std::uint64_t offset) {
  if (offset >= archive_size_)
    return {};
  const std::uint64_t index = offset / chunk_bytes_;
  std::unique_lock<std::mutex> lock(mutex_);
  const auto past_stop = [&] { return stopped_at_ && index > *stopped_at_; };
  if (index < first_index_ || past_stop())
    return {};
  if (index > furthest_asked_) {
    furthest_asked_ = index;
    to_reader_.notify_one();
  }
  awaited_.push_back(index);
  // Rather than wait while another read is under way, this thread reads the
  // next chunk itself: reads cost more than taking their bytes, and so the
  // threads share them.
  for (;;) {
    const Slot* slot = SlotLocked(index);
    if ((slot != nullptr && slot->done) || past_stop())
      break;
    if (ReadyToReadLocked())
      ReadNextLocked(lock);
    else
      to_takers_.wait(lock);
  }
  awaited_.erase(std::find(awaited_.begin(), awaited_.end(), index));
  Slot* slot = SlotLocked(index);
  if (slot == nullptr || !slot->held || past_stop())
    return {};
  ++slot->users;
  Chunk chunk;
  chunk.stream_ = this;
  chunk.index_ = index;
  chunk.offset_ = index * chunk_bytes_;
  chunk.data_ = buffers_[slot->buffer].get() + room_in_front_;
  chunk.length_ = slot->read.bytes;
  chunk.outcome_ = slot->read.outcome;
  return chunk;
}

std::uint64_t ArchiveStream::ChunkEnd(std::uint64_t offset) const {
  return std::min(archive_size_, (offset / chunk_bytes_ + 1) * chunk_bytes_);
}

std::uint64_t ArchiveStream::ChunkCount() const {
  return (archive_size_ + chunk_bytes_ - 1) / chunk_bytes_;
}

ArchiveStream::Slot* ArchiveStream::SlotLocked(std::uint64_t index) {
  if (index < first_index_ || index >= next_index_)
    return nullptr;
  return &slots_[static_cast<std::size_t>(index - first_index_)];
}

// True when the next chunk may be read now; it makes a buffer free for it if
// one can be, taking the chunk read longest ago that nobody holds, asks for
// or still has before them.
bool ArchiveStream::ReadyToReadLocked() {
  if (ending_ || stopped_at_ || next_index_ >= ChunkCount() ||
      next_index_ > furthest_asked_ + kChunksAhead)
    return false;
  short_of_buffers_ = false;
  if (!free_.empty())
    return true;
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    Slot& slot = slots_[i];
    const std::uint64_t index = first_index_ + i;
    if (!slot.held || !slot.done || slot.users > 0 || index >= furthest_asked_ ||
        std::find(awaited_.begin(), awaited_.end(), index) != awaited_.end())
      continue;
    slot.held = false;
    free_.push_back(slot.buffer);
    while (!slots_.empty() && !slots_.front().held) {
      slots_.pop_front();
      ++first_index_;
    }
    return true;
  }
  short_of_buffers_ = true;
  return false;
}

// Reads the next chunk into a free buffer, the lock released meanwhile, so
// that several threads can each read one.
void ArchiveStream::ReadNextLocked(std::unique_lock<std::mutex>& lock) {
  const std::uint64_t index = next_index_++;
  Slot fresh;
  fresh.buffer = free_.back();
  free_.pop_back();
  const std::uint64_t offset = index * chunk_bytes_;
  fresh.length = static_cast<std::size_t>(std::min<std::uint64_t>(chunk_bytes_,
                                                                   archive_size_ - offset));
  slots_.push_back(fresh);
  lock.unlock();
  const ArchiveRead read =
      reader_.ReadAt(offset, {buffers_[fresh.buffer].get() + room_in_front_, fresh.length});
  lock.lock();
  // A slot being read is never dropped: it is still held.
  Slot& slot = *SlotLocked(index);
  slot.done = true;
  slot.read = read;
  if (read.outcome != ReadOutcome::kRead && (!stopped_at_ || index < *stopped_at_))
    stopped_at_ = index;
  to_takers_.notify_all();
}

void ArchiveStream::GiveBack(std::uint64_t index) {
  bool wake = false;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    // Its buffer may be what the next read waits for; only then are the
    // threads woken, as most chunks are given back while reads go on.
    wake = --SlotLocked(index)->users == 0 && short_of_buffers_;
  }
  if (wake) {
    to_reader_.notify_one();
    to_takers_.notify_all();
  }
}

void ArchiveStream::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    to_reader_.wait(lock, [this] { return ending_ || ReadyToReadLocked(); });
    if (ending_)
      return;
    ReadNextLocked(lock);
  }
}

}  // namespace tallowmere
