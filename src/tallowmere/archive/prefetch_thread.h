#ifndef TALLOWMERE_ARCHIVE_PREFETCH_THREAD_H_
#define TALLOWMERE_ARCHIVE_PREFETCH_THREAD_H_

#include <thread>

#include "tallowmere/archive/chunk_cache.h"
#include "tallowmere/system/thread_starter.h"

namespace tallowmere {

/// The thread that reads an archive's chunks ahead of the scan where it walks
/// on, for as long as the object lives.
class PrefetchThread {
 public:
  /// Reads `cache`'s chunks ahead on a thread from `threads`. Nothing is read
  /// ahead where `cache` is null (an archive held in memory) or no thread can
  /// be had: the scan and the writers then read their own bytes as they need
  /// them.
  PrefetchThread(ChunkCache* cache, ThreadStarter& threads);
  /// Stops reading ahead and waits for a read under way.
  ~PrefetchThread();
  PrefetchThread(const PrefetchThread&) = delete;
  PrefetchThread& operator=(const PrefetchThread&) = delete;

 private:
  ChunkCache* cache_;
  std::thread thread_;
};

}  // namespace tallowmere

#endif  // TALLOWMERE_ARCHIVE_PREFETCH_THREAD_H_
