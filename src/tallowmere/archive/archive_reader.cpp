#include "tallowmere/archive/archive_reader.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace tallowmere {
namespace {

// The longest read: small enough that what one read brought is still in the
// processor's cache when the scan goes through it or the copy writes it out
// (bench/README.md).
constexpr std::size_t kPieceBytes = 256 * 1024;

// What the scan reads where it has jumped (over a wave): the next header most
// often lies right there, and the rest of a whole piece would mostly be the
// next wave, which the scan jumps over too (bench/README.md).
constexpr std::uint64_t kAfterJumpBytes = 64 * 1024;

// Room in front of the scan's buffer for the end of what it read before: the
// scan asks again from a little before the end, for a header across the two
// reads. A page, so that the bytes read still start on one.
constexpr std::size_t kCarriedBytes = 4096;

// The buffer of a copy that finds none free and cannot make one.
constexpr std::size_t kSmallCopyBytes = 16 * 1024;

// The chunks the scan and the copies share: a few pieces read ahead of the
// scan, and behind it for the waves that lie in them.
constexpr std::size_t kChunks = 8;

// On disk the chunks are read in order, everywhere: the scan jumping ahead
// over waves while their writers read them behind it had the disk serve
// several streams at once, and an archive on disk read a third slower than
// one read in order (bench/README.md). In memory, and where the system cannot
// tell, only the scan's walk is read ahead.
PrefetchOrder OrderFor(const ArchiveFile& file) {
  return file.MostlyInMemory() == false ? PrefetchOrder::kInOrder
                                        : PrefetchOrder::kWhereTheScanWalks;
}

}  // namespace

ArchiveReader::ArchiveReader(std::unique_ptr<ArchiveFile> file, std::uint64_t size,
                             std::optional<FileIdentity> identity, std::size_t longest_read,
                             WaveCreator create)
    : file_(std::move(file)),
      size_(size),
      identity_(identity),
      piece_bytes_(std::min(longest_read, kPieceBytes)),
      create_(std::move(create)),
      cache_(*file_, size, piece_bytes_, kCarriedBytes, kChunks, OrderFor(*file_)),
      scan_buffer_(kCarriedBytes + piece_bytes_),
      window_data_(scan_buffer_.get() + kCarriedBytes),
      walk_bytes_(piece_bytes_) {
  copy_buffers_.emplace_back(piece_bytes_);
}

ArchiveView ArchiveReader::View(std::uint64_t offset, std::size_t at_least) {
  const std::uint64_t wanted = std::min<std::uint64_t>(at_least, size_ - offset);
  if (!Holds(offset, wanted)) {
    std::optional<Failure> failure = ReadForScan(offset, wanted);
    // The bytes a read brought before it stopped are the archive's: the scan
    // meets the stop only where it needs a byte past them, however the bytes
    // were read.
    if (failure && !Holds(offset, wanted))
      return {{}, std::move(failure)};
  }
  const auto skip = static_cast<std::size_t>(offset - window_offset_);
  return {{window_data_ + skip, window_length_ - skip}, std::nullopt};
}

std::optional<Failure> ArchiveReader::ReadForScan(std::uint64_t offset, std::uint64_t wanted) {
  const std::uint64_t end = window_offset_ + window_length_;
  const std::size_t carried = std::min(kCarriedBytes, window_length_);
  const bool walked_on = offset >= end - carried && offset <= end;
  if (!walked_on)
    cache_.ScanJumped();
  if (walked_on ? WalkIntoChunk(offset, wanted) : JumpIntoChunk(offset, wanted)) {
    walk_bytes_ = piece_bytes_;
    return std::nullopt;
  }
  // Where the scan has jumped over a wave, the next header most often lies
  // close by: it reads a little there, and twice as much at each step it
  // walks on from there, up to a whole piece. Its reads end on the grid of
  // the cache's chunks, so that walking on it comes to the first chunk
  // read ahead.
  const std::uint64_t step =
      walked_on ? walk_bytes_ : std::min<std::uint64_t>(piece_bytes_, kAfterJumpBytes);
  walk_bytes_ = std::min<std::uint64_t>(piece_bytes_, 2 * step);
  const std::uint64_t from = walked_on ? end : offset;
  const std::uint64_t needed = offset + wanted - from;
  const std::uint64_t to_grid = piece_bytes_ - from % piece_bytes_;
  const std::uint64_t length = std::min<std::uint64_t>(
      {std::max(needed, std::min(step, to_grid)), piece_bytes_, size_ - from});
  ArchiveRead read = ReadIntoScanBuffer(from, length, walked_on ? carried : 0);
  const std::uint64_t new_end = window_offset_ + window_length_;
  if (!read.failure && walked_on && walk_bytes_ == piece_bytes_ && new_end % piece_bytes_ == 0)
    cache_.ScanWalksFrom(new_end);
  return std::move(read.failure);
}

// True when the cache holds the chunk that follows the scan's window, with
// the `wanted` bytes at `offset`: the end of the window, carried in front of
// the chunk, and the chunk are then the scan's window.
bool ArchiveReader::WalkIntoChunk(std::uint64_t offset, std::uint64_t wanted) {
  const std::uint64_t end = window_offset_ + window_length_;
  if (end % piece_bytes_ != 0 || end >= size_)
    return false;
  ChunkCache::Chunk next = cache_.Take(end);
  const auto carried = static_cast<std::size_t>(end - offset);
  if (!next || !next.Holds(end, wanted - carried))
    return false;
  std::memcpy(next.data() - carried, window_data_ + (offset - window_offset_), carried);
  window_offset_ = offset;
  window_data_ = next.data() - carried;
  window_length_ = carried + next.length();
  scan_chunk_ = std::move(next);
  return true;
}

// True when the cache holds the `wanted` bytes at `offset`, where the scan
// lands after a jump; their chunk is then the scan's window.
bool ArchiveReader::JumpIntoChunk(std::uint64_t offset, std::uint64_t wanted) {
  ChunkCache::Chunk chunk = cache_.Take(offset);
  if (!chunk || !chunk.Holds(offset, wanted))
    return false;
  window_offset_ = chunk.offset();
  window_data_ = chunk.data();
  window_length_ = chunk.length();
  scan_chunk_ = std::move(chunk);
  return true;
}

// Reads `length` bytes at `offset` into the scan's own buffer, after the last
// `carried` bytes of what it saw, which end at `offset`.
ArchiveRead ArchiveReader::ReadIntoScanBuffer(std::uint64_t offset, std::uint64_t length,
                                              std::size_t carried) {
  std::byte* data = scan_buffer_.get() + kCarriedBytes;
  std::memmove(data - carried, window_data_ + window_length_ - carried, carried);
  // Only now: the chunk the scan saw may be read into again.
  scan_chunk_.Release();
  window_data_ = data - carried;
  window_length_ = 0;
  const ArchiveRead read = file_->ReadAt(offset, {data, static_cast<std::size_t>(length)});
  window_offset_ = offset - carried;
  window_length_ = carried + read.bytes;
  return read;
}

bool ArchiveReader::Holds(std::uint64_t offset, std::uint64_t length) const {
  return offset >= window_offset_ && offset - window_offset_ <= window_length_ &&
         length <= window_length_ - (offset - window_offset_);
}

std::optional<Failure> ArchiveReader::CopyWave(WaveFile& wave, std::uint64_t offset,
                                               std::uint64_t length) {
  return Copy(wave, offset, length, ScanWindow::kNotAtHand);
}

// The scan's window stays as it is until its next View: a wave that lies in
// it (a short one written at its turn, most often) is taken from there, and
// not read again from the file.
std::optional<Failure> ArchiveReader::CopyWaveBetweenViews(WaveFile& wave, std::uint64_t offset,
                                                           std::uint64_t length) {
  return Copy(wave, offset, length, ScanWindow::kAtHand);
}

std::optional<Failure> ArchiveReader::Copy(WaveFile& wave, std::uint64_t offset,
                                           std::uint64_t length, ScanWindow window) {
  CopiedInSystem system = file_->CopyInSystem(wave, offset, length);
  if (system.stop && system.stop->kind == FailureKind::kWriteFailed)
    return std::move(system.stop);
  // Copied whole inside the system: no copy buffer is taken for it.
  if (system.bytes == length)
    return std::nullopt;
  // What the system's copy left (all of it where it was not taken) is read
  // here, which also finds out why it stopped: the archive cut short, a read
  // error.
  return CopyThroughBuffer(wave, offset + system.bytes, length - system.bytes, window);
}

// The wave goes out in pieces of its own grid, each gathered in a buffer of
// the copy's own and written at once: every write then starts on a page of
// the wave's file, and the system fills whole pages in four fifths of the
// time it takes over writes that start inside one, as writes cut where the
// archive's chunks end would (bench/README.md). The buffer is the copy's,
// not the scan's, so that the scan's buffer still holds what follows a wave
// that lies inside it.
std::optional<Failure> ArchiveReader::CopyThroughBuffer(WaveFile& wave, std::uint64_t offset,
                                                        std::uint64_t length, ScanWindow window) {
  Buffer buffer = TakeCopyBuffer();
  std::byte small[kSmallCopyBytes];
  // No memory for one more buffer while other waves hold theirs: this wave
  // goes through a small one of its own, slower but the same bytes.
  const std::span<std::byte> own =
      buffer ? std::span<std::byte>(buffer.get(), piece_bytes_) : std::span<std::byte>(small);
  std::optional<Failure> failure;
  while (length > 0 && !failure) {
    const auto step = static_cast<std::size_t>(std::min<std::uint64_t>(length, own.size()));
    ArchiveRead read = ReadPiece(offset, own.first(step), window);
    // The bytes a read brought before it stopped are the wave's own: they are
    // written before the stop is reported, as a copy inside the system keeps
    // every byte up to where the archive now ends.
    if (!wave.WriteAll(own.first(read.bytes)))
      failure = FailureMet(FailureKind::kWriteFailed);
    else
      failure = std::move(read.failure);
    offset += step;
    length -= step;
  }
  if (buffer)
    GiveBack(std::move(buffer));
  return failure;
}

// Reads `into.size()` bytes at `offset`: all of them from the scan's window
// where it is at hand and holds them; else from the cache's chunks while it holds them, and the
// rest at once from the first byte it does not hold (the chunks after a miss are most often not
// held either).
ArchiveRead ArchiveReader::ReadPiece(std::uint64_t offset, std::span<std::byte> into,
                                     ScanWindow window) {
  if (window == ScanWindow::kAtHand && Holds(offset, into.size())) {
    std::memcpy(into.data(), window_data_ + (offset - window_offset_), into.size());
    return {into.size(), std::nullopt};
  }
  std::size_t done = 0;
  while (done < into.size()) {
    const std::uint64_t at = offset + done;
    const auto in_chunk = static_cast<std::size_t>(
        std::min<std::uint64_t>(into.size() - done, cache_.ChunkEnd(at) - at));
    ChunkCache::Chunk chunk = cache_.Take(at);
    if (!chunk || !chunk.Holds(at, in_chunk)) {
      chunk.Release();
      ArchiveRead read = file_->ReadAt(at, into.subspan(done));
      read.bytes += done;
      return read;
    }
    std::memcpy(into.data() + done, chunk.data() + (at - chunk.offset()), in_chunk);
    done += in_chunk;
  }
  return {done, std::nullopt};
}

// Null only when a new buffer's memory cannot be had.
ArchiveReader::Buffer ArchiveReader::TakeCopyBuffer() {
  {
    const std::lock_guard<std::mutex> lock(copy_buffers_mutex_);
    if (!copy_buffers_.empty()) {
      Buffer buffer = std::move(copy_buffers_.back());
      copy_buffers_.pop_back();
      return buffer;
    }
  }
  return Buffer::TryMake(piece_bytes_);
}

void ArchiveReader::GiveBack(Buffer buffer) {
  const std::lock_guard<std::mutex> lock(copy_buffers_mutex_);
  try {
    copy_buffers_.push_back(std::move(buffer));
  } catch (const std::bad_alloc&) {
    // The buffer is freed: the next copy that needs one makes it again.
  }
}

}  // namespace tallowmere
