#include "tallowmere/system/windowed_archive.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <system_error>
#include <utility>

namespace tallowmere {
namespace {

// What is read first where the scan has jumped (over a wave): the next header
// most often lies right there, and the rest of a whole window would mostly be
// the next wave, which the scan jumps over too (bench/README.md).
constexpr std::uint64_t kAfterJumpBytes = 64 * 1024;

// Room in front of a window read ahead for the end of the window before it:
// the scan asks again from a little before the end, for a header across the
// two. A page, so that the bytes read still start on one.
constexpr std::size_t kCarriedBytes = 4096;

// Reading ahead: four windows of 256 KiB, the one the scan is in among them,
// so that one is read while the scan takes the one read before. A window this
// size stays in the cache of the processor that read it until the scan has
// been through it; larger or more windows scanned slower (bench/README.md).
// The stream's chunks are as large, for the same reason.
constexpr std::size_t kWindowsAhead = 4;
constexpr std::size_t kAheadWindowBytes = 256 * 1024;

// The buffer of a copy that finds no window free and cannot make one.
constexpr std::size_t kSmallCopyBytes = 16 * 1024;

}  // namespace

WindowedArchive::WindowedArchive(std::unique_ptr<ArchiveReader> reader, std::uint64_t size,
                                 std::optional<FileIdentity> identity, std::size_t window_bytes,
                                 WaveCreator create, ScanReads scan_reads, ThreadStarter* threads,
                                 CopiesRead copies_read, std::size_t stream_chunks)
    : reader_(std::move(reader)),
      size_(size),
      identity_(identity),
      window_bytes_(window_bytes),
      create_(std::move(create)),
      threads_(threads != nullptr ? *threads : plain_threads_),
      own_window_(kCarriedBytes + StepBytes()),
      window_data_(own_window_.get() + kCarriedBytes),
      scan_reads_(scan_reads),
      copies_read_(copies_read),
      stream_chunks_(stream_chunks),
      walk_bytes_(StepBytes()) {
  copy_windows_.emplace_back(window_bytes);
}

void WindowedArchive::WillCopyWaves() {
  if (scan_reads_ != ScanReads::kAhead || copies_read_ != CopiesRead::kFromOneStream || stream_)
    return;
  try {
    stream_ = std::make_unique<ArchiveStream>(*reader_, size_, StepBytes(), kCarriedBytes,
                                              stream_chunks_, threads_);
  } catch (const std::system_error&) {
    // No thread to be had: the scan reads ahead, or as it asks, and each wave
    // is read by its own copy.
  } catch (const std::bad_alloc&) {
  }
}

ArchiveView WindowedArchive::View(std::uint64_t offset, std::size_t at_least) {
  const std::uint64_t wanted = std::min<std::uint64_t>(at_least, size_ - offset);
  if (!Holds(offset, wanted)) {
    const ReadOutcome outcome =
        stream_ ? ReadFromStream(offset, wanted) : ReadIntoWindow(offset, wanted);
    // The bytes a read brought before it stopped are the archive's: the scan
    // meets the stop only where it needs a byte past them, however the
    // windows were read.
    if (outcome != ReadOutcome::kRead && !Holds(offset, wanted))
      return {{}, outcome};
  }
  const auto skip = static_cast<std::size_t>(offset - window_offset_);
  return {{window_data_ + skip, window_length_ - skip}, ReadOutcome::kRead};
}

ReadOutcome WindowedArchive::ReadFromStream(std::uint64_t offset, std::uint64_t wanted) {
  if (ViewFromStream(offset, wanted))
    return ReadOutcome::kRead;
  // What the stream does not have (read into again, or after a read that
  // stopped) is read here.
  return Fill(offset, std::min<std::uint64_t>(std::max(wanted, StepBytes()), size_ - offset), 0)
      .outcome;
}

ReadOutcome WindowedArchive::ReadIntoWindow(std::uint64_t offset, std::uint64_t wanted) {
  if (TakeReadAhead(offset, wanted))
    return ReadOutcome::kRead;
  const std::uint64_t end = window_offset_ + window_length_;
  const std::size_t carried = std::min(kCarriedBytes, window_length_);
  const bool walked_on = offset >= end - carried && offset <= end;
  // Where the scan has jumped over a wave, the next header most often lies
  // close by: it reads a little there, and twice as much at each step it
  // walks on from there, up to a whole window.
  const std::uint64_t step =
      walked_on ? walk_bytes_ : std::min<std::uint64_t>(StepBytes(), kAfterJumpBytes);
  walk_bytes_ = std::min<std::uint64_t>(StepBytes(), 2 * step);
  // Walking on, the window follows the one before, its end carried in front,
  // as the windows read ahead do.
  const ArchiveRead read =
      walked_on ? Fill(end, std::min<std::uint64_t>(step, size_ - end), carried)
                : Fill(offset, std::min<std::uint64_t>(std::max(wanted, step), size_ - offset), 0);
  // Only now: the window read ahead that the scan had may be read into again.
  if (read_ahead_)
    read_ahead_->Stop();
  // Reading ahead once the scan walks on in whole windows, far from the
  // last wave: near one, it most often finds the next and jumps again, and
  // the windows read ahead would be wasted.
  if (read.outcome == ReadOutcome::kRead && walked_on && step == StepBytes())
    ReadAheadFrom(window_offset_ + window_length_);
  return read.outcome;
}

// True when the stream's chunks hold the `length` bytes at `offset`, which
// are then the scan's window: the chunk they lie in, or the end of one carried
// in front of the next.
bool WindowedArchive::ViewFromStream(std::uint64_t offset, std::uint64_t length) {
  // The window the scan had is given back first, so that the stream can
  // always read what the scan asks for next.
  scan_chunk_.Release();
  window_length_ = 0;
  ArchiveStream::Chunk chunk = stream_->Take(offset);
  if (!chunk)
    return false;
  if (chunk.Holds(offset, length)) {
    window_offset_ = chunk.offset();
    window_data_ = chunk.data();
    window_length_ = chunk.length();
    scan_chunk_ = std::move(chunk);
    return true;
  }
  if (chunk.outcome() != ReadOutcome::kRead || chunk.end() - offset > kCarriedBytes)
    return false;
  const auto carried = static_cast<std::size_t>(chunk.end() - offset);
  ArchiveStream::Chunk next = stream_->Take(chunk.end());
  if (!next || !next.Holds(chunk.end(), length - carried))
    return false;
  std::memcpy(next.data() - carried, chunk.data() + (offset - chunk.offset()), carried);
  window_offset_ = offset;
  window_data_ = next.data() - carried;
  window_length_ = carried + next.length();
  scan_chunk_ = std::move(next);
  return true;
}

// True when the next window read ahead holds the `length` bytes at `offset`,
// with the end of the scan's window carried in front of it, and is now the
// scan's.
bool WindowedArchive::TakeReadAhead(std::uint64_t offset, std::uint64_t length) {
  if (!read_ahead_)
    return false;
  const std::uint64_t end = window_offset_ + window_length_;
  const std::optional<std::uint64_t> next = read_ahead_->NextOffset();
  if (next != end)
    return false;
  const std::size_t carried = std::min(kCarriedBytes, window_length_);
  const std::uint64_t next_end = end + std::min<std::uint64_t>(StepBytes(), size_ - end);
  // Only where the scan walks on, as its own read would follow on too: a jump
  // reads where it lands.
  if (offset < end - carried || offset > end || offset + length > next_end)
    return false;
  const ReadAhead::Window window =
      read_ahead_->Next({window_data_ + window_length_ - carried, carried});
  // A read ahead that failed is made again by the scan, so that the failure
  // is met where the scan needs the bytes, as without reading ahead. The end
  // of the window before, carried in front of it, stays the scan's.
  if (window.outcome != ReadOutcome::kRead) {
    window_offset_ = window.offset;
    window_data_ = window.data;
    window_length_ = carried;
    return false;
  }
  window_offset_ = window.offset;
  window_data_ = window.data;
  window_length_ = window.length;
  return true;
}

// The scan's window where it walks on, and each window read ahead.
std::size_t WindowedArchive::StepBytes() const {
  return std::min(window_bytes_, kAheadWindowBytes);
}

// Reads the windows from `offset` on ahead of the scan.
void WindowedArchive::ReadAheadFrom(std::uint64_t offset) {
  if (scan_reads_ != ScanReads::kAhead || stream_ || offset >= size_)
    return;
  if (!read_ahead_) {
    try {
      read_ahead_ = std::make_unique<ReadAhead>(*reader_, size_, StepBytes(), kCarriedBytes,
                                                kWindowsAhead, threads_);
    } catch (const std::system_error&) {
      // No thread to be had: the scan reads each window itself, as it asks.
      scan_reads_ = ScanReads::kWhenAsked;
      return;
    } catch (const std::bad_alloc&) {
      scan_reads_ = ScanReads::kWhenAsked;
      return;
    }
  }
  read_ahead_->From(offset);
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
  if (stream_)
    return CopyFromStream(wave, offset + system.copied, length - system.copied);
  return CopyThroughWindow(wave, offset + system.copied, length - system.copied);
}

// Writes the wave from the stream's chunks, chunk by chunk; a chunk the stream
// no longer has, or whose read stopped, is read as without the stream, which
// meets the same end or error at the same byte.
CopyOutcome WindowedArchive::CopyFromStream(WaveFile& wave, std::uint64_t offset,
                                            std::uint64_t length) {
  while (length > 0) {
    const std::uint64_t step = std::min(length, stream_->ChunkEnd(offset) - offset);
    ArchiveStream::Chunk chunk = stream_->Take(offset);
    if (chunk && chunk.Holds(offset, step)) {
      if (!wave.WriteAll({chunk.data() + (offset - chunk.offset()), static_cast<std::size_t>(step)}))
        return CopyOutcome::kWriteFailed;
    } else {
      chunk.Release();
      const CopyOutcome outcome = CopyThroughWindow(wave, offset, step);
      if (outcome != CopyOutcome::kCopied)
        return outcome;
    }
    offset += step;
    length -= step;
  }
  return CopyOutcome::kCopied;
}

// The copy has a window of its own, so that the scan's window still holds what
// follows a wave that lies inside it: read into the scan's window, every short
// wave would make the scan read its whole window again after it.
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
    // Each write ends where a chunk of the stream ends, as a copy from the
    // stream's chunks writes: a write that fails leaves the same bytes
    // written however the wave was read.
    const std::uint64_t to_chunk_end = StepBytes() - offset % StepBytes();
    const std::uint64_t step = std::min<std::uint64_t>({window.size(), length, to_chunk_end});
    const ArchiveRead read = reader_->ReadAt(offset, window.first(static_cast<std::size_t>(step)));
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
  return Window::TryMake(window_bytes_);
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

// Reads `length` bytes at `offset` into the scan's own window, after the last
// `carried` bytes of the window it had, which end at `offset`.
ArchiveRead WindowedArchive::Fill(std::uint64_t offset, std::uint64_t length, std::size_t carried) {
  std::byte* data = own_window_.get() + kCarriedBytes;
  std::memmove(data - carried, window_data_ + window_length_ - carried, carried);
  window_data_ = data - carried;
  window_length_ = 0;
  const ArchiveRead read = reader_->ReadAt(offset, {data, static_cast<std::size_t>(length)});
  window_offset_ = offset - carried;
  window_length_ = carried + read.bytes;
  return read;
}

}  // namespace tallowmere
