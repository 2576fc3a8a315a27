#include "tallowmere/archive/chunk_cache.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "fakes.h"
#include "support/riff_bytes.h"

namespace tallowmere {
namespace {

using test_support::Numbered;

constexpr std::size_t kChunk = 16;
constexpr std::size_t kRoom = 4;

std::string BytesOf(const ChunkCache::Chunk& chunk) {
  return {reinterpret_cast<const char*>(chunk.data()), chunk.length()};
}

// Chunks read ahead with no thread: the takers read them themselves, in
// order, as they wait for them.
TEST(ChunkCache, AChunkReadAheadIsTakenWithoutReadingItAgain) {
  const std::string archive = Numbered(100);
  fakes::StringFile file(archive);
  ChunkCache cache(file, archive.size(), kChunk, kRoom, 4, PrefetchOrder::kWhereTheScanWalks);
  cache.StartPrefetch(2);
  cache.ScanWalksFrom(0);

  const ChunkCache::Chunk second = cache.Take(20);
  ASSERT_TRUE(second);
  EXPECT_EQ(second.offset(), 16u);
  EXPECT_EQ(BytesOf(second), archive.substr(16, kChunk));
  EXPECT_EQ(file.reads, 2u);  // chunk 0, then chunk 1, in order
  const ChunkCache::Chunk first = cache.Take(3);
  ASSERT_TRUE(first);
  EXPECT_EQ(BytesOf(first), archive.substr(0, kChunk));
  EXPECT_EQ(file.reads, 2u);
}

// Nothing read ahead: every taker misses and reads its own bytes.
TEST(ChunkCache, WithoutReadAheadEveryTakeMisses) {
  const std::string archive = Numbered(100);
  fakes::StringFile file(archive);
  ChunkCache cache(file, archive.size(), kChunk, kRoom, 4, PrefetchOrder::kWhereTheScanWalks);
  cache.ScanWalksFrom(0);
  EXPECT_FALSE(cache.Take(0));
  cache.StartPrefetch(2);
  cache.StopPrefetch();
  cache.ScanWalksFrom(32);
  EXPECT_FALSE(cache.Take(40));
  EXPECT_EQ(file.reads, 0u);
}

// Two chunks in memory: the chunk behind the furthest one asked for is read
// into again, and who asks for it after that misses; one still held is not.
TEST(ChunkCache, AChunkReadIntoAgainIsAMissAndAHeldOneStays) {
  const std::string archive = Numbered(100);
  fakes::StringFile file(archive);
  ChunkCache cache(file, archive.size(), kChunk, kRoom, 2, PrefetchOrder::kWhereTheScanWalks);
  cache.StartPrefetch(1);
  cache.ScanWalksFrom(0);
  ChunkCache::Chunk held = cache.Take(0);
  cache.Take(20).Release();
  const ChunkCache::Chunk far = cache.Take(40);
  ASSERT_TRUE(far);
  EXPECT_EQ(BytesOf(far), archive.substr(32, kChunk));
  EXPECT_FALSE(cache.Take(20));
  ASSERT_TRUE(cache.Take(5));
  EXPECT_EQ(BytesOf(held), archive.substr(0, kChunk));
}

// Chunks are read from where the scan walks on, none where it jumped until it
// walks again.
TEST(ChunkCache, ChunksAreReadOnlyWhereTheScanWalks) {
  const std::string archive = Numbered(200);
  fakes::StringFile file(archive);
  ChunkCache cache(file, archive.size(), kChunk, kRoom, 4, PrefetchOrder::kWhereTheScanWalks);
  cache.StartPrefetch(2);
  EXPECT_FALSE(cache.Take(0));  // not walking yet
  cache.ScanWalksFrom(48);
  const ChunkCache::Chunk walked = cache.Take(50);
  ASSERT_TRUE(walked);
  EXPECT_EQ(walked.offset(), 48u);
  EXPECT_EQ(file.reads, 1u);  // the chunks jumped over are not read
  cache.ScanJumped();
  EXPECT_FALSE(cache.Take(130));
  EXPECT_EQ(file.reads, 1u);
}

// In order, a chunk asked for past those read comes once every chunk before
// it is read, however far the scan jumped; a chunk read on the way and given
// up for a later one is a miss, which its taker reads itself.
TEST(ChunkCache, InOrderEveryChunkIsReadOnTheWayToTheOneAskedFor) {
  const std::string archive = Numbered(200);
  fakes::StringFile file(archive);
  ChunkCache cache(file, archive.size(), kChunk, kRoom, 4, PrefetchOrder::kInOrder);
  cache.StartPrefetch(1);
  cache.ScanJumped();
  const ChunkCache::Chunk far = cache.Take(130);
  ASSERT_TRUE(far);
  EXPECT_EQ(far.offset(), 128u);
  EXPECT_EQ(BytesOf(far), archive.substr(128, kChunk));
  EXPECT_EQ(file.reads, 9u);  // chunks 0 to 8, in order
  EXPECT_FALSE(cache.Take(20));
  EXPECT_EQ(file.reads, 9u);
}

// A read that fails or meets the archive's new end stops the read ahead: its
// chunk holds the bytes before the stop, and every chunk after it is a miss,
// which its taker reads itself and so meets the stop at the same byte.
TEST(ChunkCache, AReadThatStopsEndsTheReadAheadAtItsChunk) {
  const std::string archive = Numbered(100);
  for (const bool cut : {false, true}) {
    fakes::StringFile file(archive);
    if (cut) {
      file.reads_before_cut = 0;
      file.cut_to = 37;
    } else {
      file.failing_byte = 37;
    }
    ChunkCache cache(file, archive.size(), kChunk, kRoom, 4, PrefetchOrder::kWhereTheScanWalks);
    cache.StartPrefetch(4);
    cache.ScanWalksFrom(0);
    const ChunkCache::Chunk stopped = cache.Take(33);
    ASSERT_TRUE(stopped) << cut;
    ASSERT_TRUE(stopped.failure()) << cut;
    EXPECT_EQ(stopped.failure()->kind, cut ? FailureKind::kCutShort : FailureKind::kReadFailed);
    EXPECT_EQ(BytesOf(stopped), archive.substr(32, 5));
    EXPECT_FALSE(cache.Take(48)) << cut;
  }
}

// A thread reads ahead while several take the same chunks at once: each gets
// the archive's bytes, whether it finds its chunk or misses, in either order.
class ChunkCacheAtOnce : public testing::TestWithParam<PrefetchOrder> {};

INSTANTIATE_TEST_SUITE_P(Orders, ChunkCacheAtOnce,
                         testing::Values(PrefetchOrder::kWhereTheScanWalks,
                                         PrefetchOrder::kInOrder),
                         [](const testing::TestParamInfo<PrefetchOrder>& info) {
                           return info.param == PrefetchOrder::kInOrder ? "InOrder"
                                                                        : "WhereTheScanWalks";
                         });

TEST_P(ChunkCacheAtOnce, SeveralTakersAndThePrefetchThread) {
  const std::string archive = Numbered(64 * kChunk + 5);
  fakes::StringFile file(archive);
  ChunkCache cache(file, archive.size(), kChunk, kRoom, 4, GetParam());
  cache.StartPrefetch(2);
  std::thread prefetch([&] { cache.Prefetch(); });
  std::vector<std::thread> takers;
  for (std::uint64_t start = 0; start < 3; ++start) {
    takers.emplace_back([&, start] {
      for (std::uint64_t offset = start * 7; offset < archive.size(); offset += 5) {
        // One taker walks on and jumps as the scan does; the others follow.
        if (start == 0 && offset % 80 == 0)
          cache.ScanWalksFrom(offset);
        if (start == 0 && offset % 240 == 0)
          cache.ScanJumped();
        const ChunkCache::Chunk chunk = cache.Take(offset);
        if (chunk) {
          EXPECT_EQ(BytesOf(chunk), archive.substr(chunk.offset(), chunk.length())) << offset;
        }
      }
    });
  }
  for (std::thread& taker : takers)
    taker.join();
  cache.StopPrefetch();
  prefetch.join();
}

}  // namespace
}  // namespace tallowmere
