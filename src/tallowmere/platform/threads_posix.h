#ifndef TALLOWMERE_PLATFORM_THREADS_POSIX_H_
#define TALLOWMERE_PLATFORM_THREADS_POSIX_H_

#include <functional>
#include <thread>

#include "tallowmere/system/thread_starter.h"

namespace tallowmere::posix {

/// Threads that block every signal they can, so that a signal sent to the
/// process runs its handler on the main thread, which alone writes to the
/// terminal, and ends the run where the main thread is.
class SignalFreeThreads : public ThreadStarter {
 public:
  std::thread Start(std::function<void()> work) override;
};

}  // namespace tallowmere::posix

#endif  // TALLOWMERE_PLATFORM_THREADS_POSIX_H_
