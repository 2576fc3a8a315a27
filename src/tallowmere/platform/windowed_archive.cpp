#include "tallowmere/platform/windowed_archive.h"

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

}  // namespace

void WindowedArchive::PageAlignedDelete::operator()(std::byte* bytes) const {
  ::operator delete[](bytes, kPageAlignment);
}

WindowedArchive::WindowedArchive(std::uint64_t size, std::optional<FileIdentity> identity,
                                 std::size_t window_bytes)
    : size_(size),
      identity_(identity),
      window_bytes_(window_bytes),
      window_(static_cast<std::byte*>(::operator new[](window_bytes, kPageAlignment))) {}

ArchiveView WindowedArchive::View(std::uint64_t offset, std::size_t at_least) {
  const std::uint64_t wanted = std::min<std::uint64_t>(at_least, size_ - offset);
  if (!Holds(offset, wanted)) {
    const bool jumped = offset > window_offset_ + window_length_;
    const std::uint64_t read_bytes = std::max<std::uint64_t>(
        wanted, jumped ? std::min<std::uint64_t>(window_bytes_, kAfterJumpBytes) : window_bytes_);
    const ReadOutcome read = Fill(offset, std::min<std::uint64_t>(read_bytes, size_ - offset));
    if (read != ReadOutcome::kRead)
      return {{}, read};
  }
  const auto skip = static_cast<std::size_t>(offset - window_offset_);
  return {{window_.get() + skip, window_length_ - skip}, ReadOutcome::kRead};
}

CopyOutcome WindowedArchive::CopyTo(WaveFile& wave, std::uint64_t offset, std::uint64_t length) {
  while (length > 0) {
    const std::uint64_t step = std::min<std::uint64_t>(window_bytes_, length);
    if (const ReadOutcome read = Fill(offset, step); read != ReadOutcome::kRead)
      return read == ReadOutcome::kCutShort ? CopyOutcome::kCutShort : CopyOutcome::kReadFailed;
    if (!wave.WriteAll({window_.get(), static_cast<std::size_t>(step)}))
      return CopyOutcome::kWriteFailed;
    offset += step;
    length -= step;
  }
  return CopyOutcome::kCopied;
}

bool WindowedArchive::Holds(std::uint64_t offset, std::uint64_t length) const {
  return offset >= window_offset_ && offset - window_offset_ <= window_length_ &&
         length <= window_length_ - (offset - window_offset_);
}

ReadOutcome WindowedArchive::Fill(std::uint64_t offset, std::uint64_t length) {
  window_length_ = 0;
  const ReadOutcome read = ReadAt(offset, {window_.get(), static_cast<std::size_t>(length)});
  if (read == ReadOutcome::kRead) {
    window_offset_ = offset;
    window_length_ = static_cast<std::size_t>(length);
  }
  return read;
}

}  // namespace tallowmere
