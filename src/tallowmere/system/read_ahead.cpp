#include "tallowmere/system/read_ahead.h"

#include <algorithm>
#include <cstring>

namespace tallowmere {
ReadAhead::ReadAhead(ArchiveReader& reader, std::uint64_t archive_size, std::size_t window_bytes,
                     std::size_t carried_bytes, std::size_t windows, ThreadStarter& threads)
    : reader_(reader),
      archive_size_(archive_size),
      window_bytes_(window_bytes),
      carried_bytes_(carried_bytes) {
  for (std::size_t i = 0; i < windows; ++i) {
    buffers_.emplace_back(carried_bytes + window_bytes);
    free_.push_back(i);
  }
  thread_ = threads.Start([this] { Run(); });
}

ReadAhead::~ReadAhead() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
  }
  to_reader_.notify_one();
  thread_.join();
}

void ReadAhead::From(std::uint64_t offset) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    DropLocked();
    next_read_ = offset;
    reading_ = true;
  }
  to_reader_.notify_one();
}

void ReadAhead::Stop() {
  const std::lock_guard<std::mutex> lock(mutex_);
  DropLocked();
}

std::optional<std::uint64_t> ReadAhead::NextOffset() {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (!slots_.empty())
    return slots_.front().offset;
  if (reading_ && next_read_ < archive_size_)
    return next_read_;
  return std::nullopt;
}

ReadAhead::Window ReadAhead::Next(std::span<const std::byte> carried) {
  Window window;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    // There is a window to wait for: NextOffset named it. While it is being
    // read, this thread reads the one after it rather than wait: the reads
    // cost more than the scan, and so two threads share them.
    while (slots_.empty() || !slots_.front().done) {
      if (CanReadLocked())
        ReadNextLocked(lock);
      else
        to_scan_.wait(lock);
    }
    const Slot slot = slots_.front();
    slots_.pop_front();
    std::byte* data = DataOf(slot.buffer) - carried.size();
    // Before the window given last is read into again: `carried` is its end.
    std::memcpy(data, carried.data(), carried.size());
    if (given_)
      free_.push_back(*given_);
    given_ = slot.buffer;
    window = {slot.offset - carried.size(), data, carried.size() + slot.read.bytes,
              slot.read.outcome};
  }
  to_reader_.notify_one();
  return window;
}

std::byte* ReadAhead::DataOf(std::size_t buffer) const {
  return buffers_[buffer].get() + carried_bytes_;
}

// Windows being read are left to their reads, which free them when done.
void ReadAhead::DropLocked() {
  for (const Slot& slot : slots_) {
    if (slot.done)
      free_.push_back(slot.buffer);
  }
  slots_.clear();
  if (given_)
    free_.push_back(*given_);
  given_.reset();
  reading_ = false;
}

bool ReadAhead::CanReadLocked() const {
  return reading_ && next_read_ < archive_size_ && !free_.empty();
}

// Reads the next window into a free buffer, the lock released meanwhile, so
// that two threads can each read one.
void ReadAhead::ReadNextLocked(std::unique_lock<std::mutex>& lock) {
  Slot slot;
  slot.buffer = free_.back();
  free_.pop_back();
  slot.offset = next_read_;
  slot.length =
      static_cast<std::size_t>(std::min<std::uint64_t>(window_bytes_, archive_size_ - next_read_));
  next_read_ += slot.length;
  slots_.push_back(slot);
  lock.unlock();
  const ArchiveRead read = reader_.ReadAt(slot.offset, {DataOf(slot.buffer), slot.length});
  lock.lock();
  const auto read_slot = std::find_if(slots_.begin(), slots_.end(),
                                      [&](const Slot& s) { return s.buffer == slot.buffer; });
  if (read_slot == slots_.end()) {
    free_.push_back(slot.buffer);  // dropped meanwhile
    return;
  }
  read_slot->done = true;
  read_slot->read = read;
  // Nothing after a failure: the scan meets it by reading that window itself.
  if (read.outcome != ReadOutcome::kRead)
    reading_ = false;
}

void ReadAhead::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    to_reader_.wait(lock, [this] { return ending_ || CanReadLocked(); });
    if (ending_)
      return;
    ReadNextLocked(lock);
    to_scan_.notify_one();
  }
}

}  // namespace tallowmere
