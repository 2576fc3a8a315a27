#include "tallowmere/system/windowed_archive.h"

#include <algorithm>
#include <new>

namespace tallowmere {
namespace {

// Page-aligned, so that the system copies whole pages into the window.
constexpr std::align_val_t kPageAlignment{4096};

// What is read first where the scan has jumped (over a wave): the next header
// most often lies right there, and the rest of a whole window would mostly be
// the next wave, which the scan jumps over too.
constexpr std::uint64_t kAfterJumpBytes = 64 * 1024;

// The buffer of a copy that finds no window free and cannot make one.
constexpr std::size_t kSmallCopyBytes = 16 * 1024;

}  // namespace

void WindowedArchive::PageAlignedDelete::operator()(std::byte* bytes) const {
  ::operator delete[](bytes, kPageAlignment);
}

WindowedArchive::WindowedArchive(std::uint64_t size, std::optional<FileIdentity> identity,
                                 std::size_t window_bytes)
    : size_(size),
      identity_(identity),
      window_bytes_(window_bytes),
      window_(static_cast<std::byte*>(::operator new[](window_bytes, kPageAlignment))) {
  copy_windows_.emplace_back(
      static_cast<std::byte*>(::operator new[](window_bytes, kPageAlignment)));
}

ArchiveView WindowedArchive::View(std::uint64_t offset, std::size_t at_least) {
  const std::uint64_t wanted = std::min<std::uint64_t>(at_least, size_ - offset);
  if (!Holds(offset, wanted)) {
    const bool jumped = offset > window_offset_ + window_length_;
    const std::uint64_t read_bytes = std::max<std::uint64_t>(
        wanted, jumped ? std::min<std::uint64_t>(window_bytes_, kAfterJumpBytes) : window_bytes_);
    const ArchiveRead read = Fill(offset, std::min<std::uint64_t>(read_bytes, size_ - offset));
    if (read.outcome != ReadOutcome::kRead)
      return {{}, read.outcome};
  }
  const auto skip = static_cast<std::size_t>(offset - window_offset_);
  return {{window_.get() + skip, window_length_ - skip}, ReadOutcome::kRead};
}

CopyOutcome WindowedArchive::CopyTo(WaveFile& wave, std::uint64_t offset, std::uint64_t length,
                                    SystemCopy system) {
  switch (system.stop) {
    case SystemCopyStop::kDone:
      return CopyOutcome::kCopied;
    case SystemCopyStop::kWriteFailed:
      return CopyOutcome::kWriteFailed;
    case SystemCopyStop::kNotTaken:
    case SystemCopyStop::kLeftOff:
      break;
  }
  return CopyThroughWindow(wave, offset + system.copied, length - system.copied);
}

// The copy has a window of its own, so that the scan's window still holds what
// follows a wave that lies inside it: with 100,000 waves of 2.5 KB, reading
// each wave into the scan's window made the scan read a whole window again
// after every one of them.
CopyOutcome WindowedArchive::CopyThroughWindow(WaveFile& wave, std::uint64_t offset,
                                               std::uint64_t length) {
  Window window = TakeCopyWindow();
  if (!window) {
    // No memory for one more window while other waves hold theirs: this wave
    // goes through a small buffer of its own, slower but the same bytes.
    std::byte small[kSmallCopyBytes];
    return CopyThrough(small, wave, offset, length);
  }
  const CopyOutcome outcome = CopyThrough({window.get(), window_bytes_}, wave, offset, length);
  GiveBack(std::move(window));
  return outcome;
}

CopyOutcome WindowedArchive::CopyThrough(std::span<std::byte> window, WaveFile& wave,
                                         std::uint64_t offset, std::uint64_t length) {
  while (length > 0) {
    const std::uint64_t step = std::min<std::uint64_t>(window.size(), length);
    const ArchiveRead read = ReadAt(offset, window.first(static_cast<std::size_t>(step)));
    // The bytes a read brought before it stopped are the wave's own: they are
    // written before the stop is reported, as a copy inside the system keeps
    // every byte up to where the archive now ends.
    if (!wave.WriteAll(window.first(read.bytes)))
      return CopyOutcome::kWriteFailed;
    switch (read.outcome) {
      case ReadOutcome::kRead:
        break;
      case ReadOutcome::kCutShort:
        return CopyOutcome::kCutShort;
      case ReadOutcome::kFailed:
        return CopyOutcome::kReadFailed;
    }
    offset += step;
    length -= step;
  }
  return CopyOutcome::kCopied;
}

// Null only when a new window's memory cannot be had.
WindowedArchive::Window WindowedArchive::TakeCopyWindow() {
  {
    const std::lock_guard<std::mutex> lock(copy_windows_mutex_);
    if (!copy_windows_.empty()) {
      Window window = std::move(copy_windows_.back());
      copy_windows_.pop_back();
      return window;
    }
  }
  return Window(
      static_cast<std::byte*>(::operator new[](window_bytes_, kPageAlignment, std::nothrow)));
}

void WindowedArchive::GiveBack(Window window) {
  const std::lock_guard<std::mutex> lock(copy_windows_mutex_);
  try {
    copy_windows_.push_back(std::move(window));
  } catch (const std::bad_alloc&) {
    // The window is freed: the next copy that needs one makes it again.
  }
}

bool WindowedArchive::Holds(std::uint64_t offset, std::uint64_t length) const {
  return offset >= window_offset_ && offset - window_offset_ <= window_length_ &&
         length <= window_length_ - (offset - window_offset_);
}

ArchiveRead WindowedArchive::Fill(std::uint64_t offset, std::uint64_t length) {
  window_length_ = 0;
  const ArchiveRead read = ReadAt(offset, {window_.get(), static_cast<std::size_t>(length)});
  if (read.outcome == ReadOutcome::kRead) {
    window_offset_ = offset;
    window_length_ = static_cast<std::size_t>(length);
  }
  return read;
}

}  // namespace tallowmere
