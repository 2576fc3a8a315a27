/*
 * Copies waves on a set of threads fed from one first-in, first-out queue of pointers to the
 * callers' own jobs. One mutex guards the queue, the stop flag and each job's result.
 */
#include "tallowmere/wave_writers.h"

#include <system_error>

namespace tallowmere {

WaveWriters::WaveWriters(Archive& archive, unsigned threads) : archive_(archive) {
  threads_.reserve(threads);
  for (unsigned i = 0; i < threads; ++i) {
    try {
      threads_.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
      // The system gives no more threads: the run goes on with those it has,
      // one wave at a time when it has none.
      break;
    }
  }
}

WaveWriters::~WaveWriters() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  handed_out_.notify_all();
  for (std::thread& thread : threads_)
    thread.join();
}

void WaveWriters::Start(WaveJob& job) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    // A job handed out again still holds true from its last run, and Wait would return at once.
    job.done = false;
    queue_.push_back(&job);
  }
  handed_out_.notify_one();
}

void WaveWriters::Wait(const WaveJob& job) {
  std::unique_lock<std::mutex> lock(mutex_);
  finished_.wait(lock, [&job] { return job.done; });
}

bool WaveWriters::Done(const WaveJob& job) {
  const std::lock_guard<std::mutex> lock(mutex_);
  return job.done;
}

void WaveWriters::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    handed_out_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    // Stopping alone does not end a thread: jobs still queued are written first.
    if (queue_.empty())
      return;
    WaveJob& job = *queue_.front();
    queue_.pop_front();
    // Unlocked for the copy, so that other writers can take jobs meanwhile.
    lock.unlock();
    const CopyOutcome outcome =
        archive_.WriteWave(job.path, job.offset, job.length, WaveOpen::kNewOnly);
    lock.lock();
    job.outcome = outcome;
    // The writer's last touch of the job, which its caller may destroy once it sees this.
    job.done = true;
    // Callers waiting for different jobs share this condition, so waking just one could wake the
    // wrong one.
    finished_.notify_all();
  }
}

}  // namespace tallowmere
