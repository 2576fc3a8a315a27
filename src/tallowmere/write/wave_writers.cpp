#include "tallowmere/write/wave_writers.h"

#include <system_error>
#include <utility>

namespace tallowmere {

WaveWriters::WaveWriters(unsigned threads, ThreadStarter& starter) {
  threads_.reserve(threads);
  for (unsigned i = 0; i < threads; ++i) {
    try {
      threads_.push_back(starter.Start([this] { Work(); }));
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
    queue_.clear();
  }
  handed_out_.notify_all();
  for (std::thread& thread : threads_)
    thread.join();
}

WaveWriters::Ticket WaveWriters::Start(Copy copy) {
  Ticket ticket = 0;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    ticket = next_ticket_++;
    results_.emplace(ticket, std::nullopt);
    queue_.push_back({ticket, std::move(copy)});
  }
  handed_out_.notify_one();
  return ticket;
}

std::optional<WaveWriters::Ended> WaveWriters::Wait(Ticket ticket) {
  std::unique_lock<std::mutex> lock(mutex_);
  const auto result = results_.find(ticket);
  finished_.wait(lock, [&result] { return result->second.has_value(); });
  std::optional<Ended> ended = std::move(*result->second);
  results_.erase(result);
  return ended;
}

bool WaveWriters::Done(Ticket ticket) {
  const std::lock_guard<std::mutex> lock(mutex_);
  return results_.at(ticket).has_value();
}

void WaveWriters::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    handed_out_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (queue_.empty())
      return;
    Job job = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    std::optional<Ended> ended;
    try {
      ended = job.copy();
    } catch (...) {
      // Out of memory on this thread, say: the wave is written again on the
      // scan's thread, which meets the failure as writing it there meets it.
    }
    lock.lock();
    results_[job.ticket] = std::move(ended);
    finished_.notify_all();
  }
}

}  // namespace tallowmere
