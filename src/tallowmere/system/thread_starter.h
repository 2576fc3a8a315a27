#ifndef TALLOWMERE_SYSTEM_THREAD_STARTER_H_
#define TALLOWMERE_SYSTEM_THREAD_STARTER_H_

#include <functional>
#include <thread>
#include <utility>

namespace tallowmere {

/// Starts the threads the tool runs beside its main thread. A system may keep
/// them from taking the signals the main thread handles, so that a handler
/// never runs on a thread that writes a wave or reads ahead.
class ThreadStarter {
 public:
  virtual ~ThreadStarter() = default;
  /// Runs `work` on a thread of its own; throws std::system_error when the
  /// system gives no thread.
  virtual std::thread Start(std::function<void()> work) = 0;
};

/// Threads as the language starts them: where no signal is handled (the unit
/// tests, a system without signals).
class PlainThreads : public ThreadStarter {
 public:
  std::thread Start(std::function<void()> work) override { return std::thread(std::move(work)); }
};

}  // namespace tallowmere

#endif  // TALLOWMERE_SYSTEM_THREAD_STARTER_H_
