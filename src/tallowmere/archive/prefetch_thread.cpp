#include "tallowmere/archive/prefetch_thread.h"

#include <system_error>

namespace tallowmere {
namespace {

// Chunks read past the furthest one the scan asked for: one read is under
// way on the other core while the scan goes through the chunk before, and a
// chunk is still in the processor's cache when it is scanned; more or larger
// chunks scanned slower (bench/README.md).
constexpr std::size_t kDepth = 3;

}  // namespace

PrefetchThread::PrefetchThread(ChunkCache* cache, ThreadStarter& threads) : cache_(cache) {
  if (cache_ == nullptr)
    return;
  cache_->StartPrefetch(kDepth);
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
