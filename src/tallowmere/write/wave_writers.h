#ifndef TALLOWMERE_WRITE_WAVE_WRITERS_H_
#define TALLOWMERE_WRITE_WAVE_WRITERS_H_

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "tallowmere/system/failure.h"
#include "tallowmere/system/thread_starter.h"

namespace tallowmere {

/// Threads that write waves, each copy in the order it was handed out. A
/// writer never throws: each copy ends with its failure or none, and a copy
/// that threw tells nothing (it could not be written on a thread: it is
/// written again on the scan's). Everything the threads share is here, under
/// one lock.
class WaveWriters {
 public:
  /// A wave's copy: its failure, or none when every byte is written.
  using Copy = std::function<std::optional<Failure>()>;
  /// How a copy ended, where it told.
  using Ended = std::optional<Failure>;
  using Ticket = std::uint64_t;

  /// Starts up to `threads` threads from `starter`; fewer, even none, when the
  /// system gives no more.
  WaveWriters(unsigned threads, ThreadStarter& starter);
  /// Drops the copies not yet begun, waits for those under way, then ends the
  /// threads.
  ~WaveWriters();
  WaveWriters(const WaveWriters&) = delete;
  WaveWriters& operator=(const WaveWriters&) = delete;

  unsigned Threads() const { return static_cast<unsigned>(threads_.size()); }

  /// Hands `copy` to the next free thread; what it uses must stay until it is
  /// waited for.
  Ticket Start(Copy copy);
  /// Until the copy of `ticket` is done: how it ended, nothing when it threw.
  /// Each ticket is waited for once.
  std::optional<Ended> Wait(Ticket ticket);
  bool Done(Ticket ticket);

 private:
  struct Job {
    Ticket ticket;
    Copy copy;
  };

  void Work();

  std::mutex mutex_;
  std::condition_variable handed_out_;
  std::condition_variable finished_;
  std::deque<Job> queue_;
  // Copies handed out and not yet waited for, with how each ended once done.
  std::map<Ticket, std::optional<std::optional<Ended>>> results_;
  Ticket next_ticket_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace tallowmere

#endif  // TALLOWMERE_WRITE_WAVE_WRITERS_H_
