#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "tallowmere/platform/console_posix.h"
#include "tallowmere/platform/files_posix.h"
#include "tallowmere/platform/process_posix.h"
#include "tallowmere/platform/threads_posix.h"
#include "tallowmere/system/platform.h"

namespace tallowmere {
namespace {

class SteadyClock : public Clock {
 public:
  std::uint64_t MonotonicMs() override {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
  }
};

// Asked before the tool ignores it (PosixPlatform).
bool PipeSignalAtDefault() {
  struct sigaction action = {};
  return ::sigaction(SIGPIPE, nullptr, &action) == 0 && action.sa_handler == SIG_DFL;
}

// A terminal is no window of the process's own: it stays when the process ends.
class TerminalWindow : public ConsoleWindow {
 public:
  ConsoleOrigin Origin() override { return {}; }
  void WaitForKey() override {}
};

class PosixPlatform : public Platform {
 public:
  PosixPlatform(int argc, char** argv, const PlatformOptions& options)
      : words_(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0)),
        paths_(PosixPathStyle()),
        console_(std::getenv("TERM"), std::getenv("NO_COLOR")),
        files_(options.longest_read),
        process_(argc > 0 ? argv[0] : nullptr, PipeSignalAtDefault()) {
    // A reader that has gone makes a write fail with EPIPE, and a write past
    // the file size limit (ulimit -f) with EFBIG, each reported like any other
    // failed write, instead of killing the tool silently: an extraction's
    // report says what was not written. A list, which writes nothing else,
    // ends then as a pipeline's programs end (EndForGoneReader).
    ::signal(SIGPIPE, SIG_IGN);
    ::signal(SIGXFSZ, SIG_IGN);
  }

  console::ConsoleHost& Console() override { return console_; }
  ConsoleWindow& Window() override { return window_; }
  StandardOutput& StdOutput() override { return std_output_; }
  console::OutputDevice& StdError() override { return std_error_; }
  const PathStyle& Paths() override { return paths_; }
  RawCommandLine CommandLine() override { return {words_, std::nullopt}; }
  FileSystem& Files() override { return files_; }
  Clock& Time() override { return clock_; }
  ProcessInfo& Process() override { return process_; }
  ThreadStarter& Threads() override { return threads_; }

 private:
  std::vector<std::string> words_;
  PathStyle paths_;
  posix::SignalFreeThreads threads_;
  posix::PosixConsoleHost console_;
  TerminalWindow window_;
  posix::PosixStdOutput std_output_;
  posix::PosixStdOutput std_error_{STDERR_FILENO};
  posix::PosixFileSystem files_;
  SteadyClock clock_;
  posix::PosixProcessInfo process_;
};

}  // namespace

std::unique_ptr<Platform> CreatePlatform(int argc, char** argv, const PlatformOptions& options) {
  return std::make_unique<PosixPlatform>(argc, argv, options);
}

}  // namespace tallowmere
