#include "tallowmere/platform/threads_posix.h"

#include <pthread.h>
#include <signal.h>

#include <utility>

namespace tallowmere::posix {
namespace {

// Blocks every signal on this thread while it lives, then puts back the mask
// it found: a thread started meanwhile takes the blocked mask as its own from
// its first instruction on.
class BlockedSignals {
 public:
  BlockedSignals() {
    sigset_t all = {};
    sigfillset(&all);
    ::pthread_sigmask(SIG_BLOCK, &all, &previous_);
  }
  BlockedSignals(const BlockedSignals&) = delete;
  BlockedSignals& operator=(const BlockedSignals&) = delete;
  ~BlockedSignals() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

 private:
  sigset_t previous_ = {};
};

}  // namespace

std::thread SignalFreeThreads::Start(std::function<void()> work) {
  const BlockedSignals blocked;
  return std::thread(std::move(work));
}

}  // namespace tallowmere::posix
