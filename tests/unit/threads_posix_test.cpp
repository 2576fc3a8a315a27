#include "tallowmere/platform/threads_posix.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <thread>

namespace tallowmere::posix {
namespace {

// The signals the tool handles on its main thread.
constexpr int kHandled[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT};

sigset_t MaskOfThisThread() {
  sigset_t mask = {};
  ::pthread_sigmask(SIG_BLOCK, nullptr, &mask);
  return mask;
}

// A thread the tool starts never runs a handler: it blocks every signal the
// main thread handles, and the main thread's own mask is as it was.
TEST(SignalFreeThreads, BlockTheHandledSignalsAndLeaveTheStartersMask) {
  const sigset_t before = MaskOfThisThread();
  sigset_t on_thread = {};
  SignalFreeThreads threads;
  std::thread thread = threads.Start([&on_thread] { on_thread = MaskOfThisThread(); });
  thread.join();
  const sigset_t after = MaskOfThisThread();
  for (const int signal_number : kHandled) {
    EXPECT_EQ(sigismember(&on_thread, signal_number), 1) << signal_number;
    EXPECT_EQ(sigismember(&after, signal_number), sigismember(&before, signal_number))
        << signal_number;
  }
}

}  // namespace
}  // namespace tallowmere::posix
