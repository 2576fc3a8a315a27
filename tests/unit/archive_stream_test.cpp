#include "tallowmere/system/archive_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "fakes.h"
#include "support/riff_bytes.h"
#include "tallowmere/system/windowed_archive.h"

namespace tallowmere {
namespace {

using test_support::Numbered;

constexpr std::size_t kChunk = 16;

// The archive's bytes, and the offset and length of every read, in the order
// the reads began.
class LoggingReader : public ArchiveReader {
 public:
  explicit LoggingReader(std::string bytes) : reader_(std::move(bytes)) {}

  std::size_t& failing_byte = reader_.failing_byte;

  ArchiveRead ReadAt(std::uint64_t offset, std::span<std::byte> into) override {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      log_.emplace_back(offset, into.size());
    }
    return reader_.ReadAt(offset, into);
  }

  std::vector<std::pair<std::uint64_t, std::size_t>> Log() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return log_;
  }

 private:
  fakes::StringReader reader_;
  std::mutex mutex_;
  std::vector<std::pair<std::uint64_t, std::size_t>> log_;
};

std::string BytesOf(const ArchiveStream::Chunk& chunk) {
  return {reinterpret_cast<const char*>(chunk.data()), chunk.length()};
}

TEST(ArchiveStream, ReadsEachChunkOnceInOrderAndHandsOutItsBytes) {
  const std::string archive = Numbered(10 * kChunk + 5);
  LoggingReader reader(archive);
  PlainThreads threads;
  ArchiveStream stream(reader, archive.size(), kChunk, 8, 4, threads);
  // The scan's way: on through every chunk, some bytes asked for twice.
  for (std::uint64_t offset = 0; offset < archive.size(); offset += 7) {
    const ArchiveStream::Chunk chunk = stream.Take(offset);
    ASSERT_TRUE(chunk) << offset;
    EXPECT_EQ(chunk.offset(), offset / kChunk * kChunk);
    EXPECT_EQ(chunk.end(), stream.ChunkEnd(offset));
    EXPECT_EQ(chunk.outcome(), ReadOutcome::kRead);
    EXPECT_EQ(BytesOf(chunk), archive.substr(chunk.offset(), chunk.length()));
  }
  // Each chunk once (the thread and the scan may each read one at once, and
  // log them out of order).
  std::vector<std::pair<std::uint64_t, std::size_t>> expected;
  for (std::uint64_t offset = 0; offset < archive.size(); offset += kChunk)
    expected.emplace_back(offset, std::min<std::uint64_t>(kChunk, archive.size() - offset));
  std::vector<std::pair<std::uint64_t, std::size_t>> log = reader.Log();
  std::sort(log.begin(), log.end());
  EXPECT_EQ(log, expected);
}

// Memory stays at its chunks: one read into again is not handed out, and
// whoever asked for it reads the bytes itself.
TEST(ArchiveStream, AChunkReadIntoAgainIsNoLongerHandedOut) {
  const std::string archive = Numbered(8 * kChunk);
  LoggingReader reader(archive);
  PlainThreads threads;
  ArchiveStream stream(reader, archive.size(), kChunk, 0, 2, threads);
  EXPECT_TRUE(stream.Take(0));
  const ArchiveStream::Chunk far = stream.Take(6 * kChunk);
  ASSERT_TRUE(far);
  EXPECT_EQ(BytesOf(far), archive.substr(6 * kChunk, kChunk));
  EXPECT_FALSE(stream.Take(0));
  EXPECT_FALSE(stream.Take(3 * kChunk));
}

// A chunk held is never read into, however far the others go.
TEST(ArchiveStream, AChunkHeldKeepsItsBytes) {
  const std::string archive = Numbered(8 * kChunk);
  LoggingReader reader(archive);
  PlainThreads threads;
  ArchiveStream stream(reader, archive.size(), kChunk, 0, 2, threads);
  const ArchiveStream::Chunk held = stream.Take(kChunk);
  for (std::uint64_t offset = 2 * kChunk; offset < archive.size(); offset += kChunk)
    EXPECT_EQ(BytesOf(stream.Take(offset)), archive.substr(offset, kChunk));
  EXPECT_EQ(BytesOf(held), archive.substr(kChunk, kChunk));
  EXPECT_TRUE(stream.Take(kChunk));
}

TEST(ArchiveStream, NothingIsHandedOutAfterAReadThatStopped) {
  const std::string archive = Numbered(8 * kChunk);
  LoggingReader reader(archive);
  reader.failing_byte = 3 * kChunk + 5;
  PlainThreads threads;
  // Chunks enough for all of the archive: none is read into again.
  ArchiveStream stream(reader, archive.size(), kChunk, 0, 8, threads);
  const ArchiveStream::Chunk stopped = stream.Take(3 * kChunk);
  ASSERT_TRUE(stopped);
  EXPECT_EQ(stopped.outcome(), ReadOutcome::kFailed);
  EXPECT_EQ(BytesOf(stopped), archive.substr(3 * kChunk, 5));
  EXPECT_TRUE(stream.Take(2 * kChunk));
  EXPECT_FALSE(stream.Take(4 * kChunk));
  EXPECT_FALSE(stream.Take(7 * kChunk));
}

// A wave file in memory.
struct StringWave : WaveFile {
  std::string bytes;
  bool WriteAll(std::span<const std::byte> more) override {
    bytes.append(reinterpret_cast<const char*>(more.data()), more.size());
    return true;
  }
};

// A run that copies its waves reads every byte of the archive once, in
// order, and no more, where the stream holds as many chunks as the waves in
// flight span: the scan jumps over the waves, two threads copy them
// meanwhile, and all take their bytes from the same reads.
TEST(ArchiveStream, ARunReadsEveryByteOnceWhileWavesAreCopiedAtOnce) {
  const std::string archive = Numbered(64 * kChunk + 9);
  auto owned = std::make_unique<LoggingReader>(archive);
  LoggingReader& reader = *owned;
  WindowedArchive source(std::move(owned), archive.size(), std::nullopt, kChunk, {},
                         ScanReads::kAhead, nullptr, CopiesRead::kFromOneStream, 64);
  source.WillCopyWaves();
  // Waves of 50 to 150 bytes with 5 bytes between them; the scan looks at
  // the 5 bytes and the first byte of each wave.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> waves;
  for (std::uint64_t offset = 5; offset + 150 < archive.size();) {
    const std::uint64_t length = 50 + (offset * 7) % 100;
    waves.emplace_back(offset, length);
    offset += length + 5;
  }
  std::vector<StringWave> written(waves.size());
  std::vector<std::thread> copies;
  for (std::size_t i = 0; i < waves.size(); ++i) {
    const ArchiveView view = source.View(waves[i].first - 5, 6);
    ASSERT_EQ(view.outcome, ReadOutcome::kRead);
    ASSERT_EQ(std::memcmp(view.bytes.data(), archive.data() + waves[i].first - 5, 6), 0);
    copies.emplace_back([&, i] {
      EXPECT_EQ(source.CopyWave(written[i], waves[i].first, waves[i].second), CopyOutcome::kCopied);
    });
    if (copies.size() == 2) {
      for (std::thread& copy : copies)
        copy.join();
      copies.clear();
    }
  }
  for (std::thread& copy : copies)
    copy.join();
  for (std::size_t i = 0; i < waves.size(); ++i)
    EXPECT_EQ(written[i].bytes, archive.substr(waves[i].first, waves[i].second)) << i;
  // Each read is a whole chunk, each chunk read once, from the start on with
  // none left out (two threads may read two chunks at once).
  std::vector<std::uint64_t> offsets;
  for (const auto& [offset, length] : reader.Log()) {
    EXPECT_EQ(length, std::min<std::uint64_t>(kChunk, archive.size() - offset)) << offset;
    offsets.push_back(offset);
  }
  std::sort(offsets.begin(), offsets.end());
  ASSERT_FALSE(offsets.empty());
  for (std::size_t i = 0; i < offsets.size(); ++i)
    EXPECT_EQ(offsets[i], i * kChunk);
  EXPECT_GE(offsets.back() + kChunk, waves.back().first + waves.back().second);
}

}  // namespace
}  // namespace tallowmere
