#ifndef TALLOWMERE_WAVE_WRITERS_H_
#define TALLOWMERE_WAVE_WRITERS_H_

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tallowmere/system/archive.h"

namespace tallowmere {

/// A wave handed to the writers: where it goes and what it holds, then how its
/// writing ended.
struct WaveJob {
  std::string path;
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
  // Set by the writer, read once done (under the writers' lock).
  CopyOutcome outcome = CopyOutcome::kCopied;
  bool done = false;
};

/// Threads that write waves out of one archive, each wave to a name that did
/// not exist (WaveOpen::kNewOnly), in the order they are handed out. A writer
/// never raises: each job ends with its CopyOutcome.
class WaveWriters {
 public:
  /// Starts up to `threads` threads; fewer, even none, when the system gives
  /// no more.
  WaveWriters(Archive& archive, unsigned threads);
  /// Writes the jobs handed out and not yet taken, then ends the threads.
  ~WaveWriters();
  WaveWriters(const WaveWriters&) = delete;
  WaveWriters& operator=(const WaveWriters&) = delete;

  unsigned Threads() const { return static_cast<unsigned>(threads_.size()); }

  /// Hands `job` to the next free thread; it must stay until done.
  void Start(WaveJob& job);
  /// Until `job` is done.
  void Wait(const WaveJob& job);
  bool Done(const WaveJob& job);

 private:
  void Work();

  Archive& archive_;
  std::mutex mutex_;
  std::condition_variable handed_out_;
  std::condition_variable finished_;
  std::deque<WaveJob*> queue_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace tallowmere

#endif  // TALLOWMERE_WAVE_WRITERS_H_
