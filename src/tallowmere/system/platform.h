#ifndef TALLOWMERE_SYSTEM_PLATFORM_H_
#define TALLOWMERE_SYSTEM_PLATFORM_H_

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "_console/console_host.h"
#include "_console/output_device.h"
#include "tallowmere/system/clock.h"
#include "tallowmere/system/console_window.h"
#include "tallowmere/system/file_system.h"
#include "tallowmere/system/path_style.h"
#include "tallowmere/system/process_info.h"
#include "tallowmere/system/raw_command_line.h"
#include "tallowmere/system/standard_output.h"
#include "tallowmere/system/thread_starter.h"

namespace tallowmere {

/// Everything the tool needs of the operating system, one piece per caller.
/// One implementation per platform, chosen by the build.
class Platform {
 public:
  virtual ~Platform() = default;

  virtual console::ConsoleHost& Console() = 0;
  /// The window the console is shown in, for the end of the run.
  virtual ConsoleWindow& Window() = 0;
  virtual StandardOutput& StdOutput() = 0;
  /// Where the fatal report goes when standard output cannot take it.
  virtual console::OutputDevice& StdError() = 0;
  virtual const PathStyle& Paths() = 0;
  virtual RawCommandLine CommandLine() = 0;
  virtual FileSystem& Files() = 0;
  virtual Clock& Time() = 0;
  virtual ProcessInfo& Process() = 0;
  /// Where the threads beside the main one come from.
  virtual ThreadStarter& Threads() = 0;
};

/// How the platform reads archives.
struct PlatformOptions {
  /// The most bytes of an archive one read brings in (at least a RIFF
  /// header's 12 bytes); the reader reads at most 256 KiB at once anyway.
  std::size_t longest_read = std::size_t{1} << 20;
};

/// The platform of this build.
std::unique_ptr<Platform> CreatePlatform(int argc, char** argv, const PlatformOptions& options);

}  // namespace tallowmere

#endif  // TALLOWMERE_SYSTEM_PLATFORM_H_
