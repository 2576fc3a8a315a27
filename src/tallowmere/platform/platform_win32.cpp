#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "_console/environment_conventions.h"
#include "tallowmere/platform/console_win32.h"
#include "tallowmere/platform/console_window_win32.h"
#include "tallowmere/platform/files_win32.h"
#include "tallowmere/platform/process_win32.h"
#include "tallowmere/platform/wide_text_win32.h"
#include "tallowmere/system/platform.h"

namespace tallowmere {
namespace {

class TickClock : public Clock {
 public:
  std::uint64_t MonotonicMs() override { return ::GetTickCount64(); }
};

class Win32Platform : public Platform {
 public:
  // Paths are UTF-8 text in the tool, where no byte of a longer character is
  // below 0x80: none can be taken for a backslash or a colon, so no byte is
  // marked as a lead byte.
  explicit Win32Platform(const PlatformOptions& options)
      : paths_(WindowsPathStyle()),
        console_(!console::ColourRefused(std::getenv("NO_COLOR"))),
        files_(options.longest_read) {}

  console::ConsoleHost& Console() override { return console_; }
  ConsoleWindow& Window() override { return window_; }
  StandardOutput& StdOutput() override { return std_output_; }
  console::OutputDevice& StdError() override { return std_error_; }
  const PathStyle& Paths() override { return paths_; }
  // The raw command line, split by the tool's own rules rather than the C
  // runtime's, which treats backslashes before a quote differently. The wide
  // one names every file, the ANSI one only those of its code page; converted
  // to UTF-8 it splits exactly as the UTF-16 text would, since the splitting
  // looks only at characters below 0x80 and they keep their single bytes.
  RawCommandLine CommandLine() override { return {{}, win32::Narrow(::GetCommandLineW())}; }
  FileSystem& Files() override { return files_; }
  Clock& Time() override { return clock_; }
  ProcessInfo& Process() override { return process_; }
  ThreadStarter& Threads() override { return threads_; }

 private:
  PathStyle paths_;
  win32::Win32ConsoleHost console_;
  win32::Win32ConsoleWindow window_;
  win32::Win32StdOutput std_output_;
  win32::Win32StdOutput std_error_{true};
  win32::Win32FileSystem files_;
  TickClock clock_;
  win32::Win32ProcessInfo process_;
  // Windows runs no signal handler on the tool's threads.
  PlainThreads threads_;
};

}  // namespace

// Windows hands the program its command line unsplit; argc and argv, split by
// the C runtime, are not used.
std::unique_ptr<Platform> CreatePlatform(int /*argc*/, char** /*argv*/,
                                         const PlatformOptions& options) {
  return std::make_unique<Win32Platform>(options);
}

}  // namespace tallowmere
