#include "tallowmere/archive/prefetch_thread.h"

#include <system_error>

namespace tallowmere {
namespace {

// Chunks read past the furthest one asked for: enough for the next read to
// be under way while the one before is taken, few enough that the chunks
// behind stay in memory for the waves that lie in them, and, where the scan
// walks, that a chunk is still in the processor's cache when it is scanned
// (bench/README.md).
constexpr std::size_t kInOrderDepth = 4;
constexpr std::size_t kScanWalkDepth = 3;

}  // namespace

PrefetchThread::PrefetchThread(ChunkCache* cache, Prefetching prefetching,
                               ThreadStarter& threads)
    : cache_(cache) {
  if (cache_ == nullptr || prefetching == Prefetching::kNone)
    return;
  cache_->StartPrefetch(prefetching,
                        prefetching == Prefetching::kInOrder ? kInOrderDepth : kScanWalkDepth);
  try {
    thread_ = threads.Start([cache] { cache->Prefetch(); });
  } catch (const std::system_error&) {
    // No thread to be had: nothing is read ahead, and every taker of the
    // cache misses and reads its own bytes.
    cache_->StopPrefetch();
  }
}

PrefetchThread::~PrefetchThread() {
  if (!thread_.joinable())
    return;
  cache_->StopPrefetch();
  thread_.join();
}

}  // namespace tallowmere
