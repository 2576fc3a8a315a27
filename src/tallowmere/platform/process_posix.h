#ifndef TALLOWMERE_PLATFORM_PROCESS_POSIX_H_
#define TALLOWMERE_PLATFORM_PROCESS_POSIX_H_

#include <cstdint>
#include <optional>
#include <string>

#include "tallowmere/system/process_info.h"

namespace tallowmere::posix {

class PosixProcessInfo : public ProcessInfo {
 public:
  /// `pipe_signal_ends` when the process was started with SIGPIPE at its
  /// default action, as a shell starts a command.
  PosixProcessInfo(const char* argv0, bool pipe_signal_ends)
      : argv0_(argv0 != nullptr ? argv0 : ""), pipe_signal_ends_(pipe_signal_ends) {}

  std::string ModuleName() override;
  std::uint64_t ModuleOffset(const void* code_address) override;
  // A debugger on POSIX stops at the throw already; the report is always made.
  bool ShouldReportFailure() override { return true; }
  void EndForGoneReader() override;

 private:
  std::string argv0_;
  bool pipe_signal_ends_;
};

/// The file name of the executable that `argv0` started, found as a shell
/// finds it: a name with a slash is a path, one without is looked up in each
/// directory of `search_path` (PATH) in turn. Empty for an empty `argv0`.
std::string ExecutableNameFromArgv0(const std::string& argv0, const char* search_path);

/// The memory the machine has; the largest number where it cannot tell.
std::uint64_t PhysicalMemory();

/// Bytes that the process may still take for a source it reads whole: the
/// least room left under the machine's physical memory, the memory limit of
/// its control group, and its RLIMIT_AS and RLIMIT_DATA, each less what the
/// process already uses of it. Past it the system's out-of-memory killer, or
/// a refused allocation, would end the run without its report.
std::uint64_t MemoryBudget();

// What only some systems tell, from queries_linux.cpp, or queries_none.cpp
// where nothing tells.

/// What the process uses now, as the system counts it for each bound; 0 where
/// the system cannot tell.
struct MemoryUse {
  std::uint64_t resident = 0;       // against physical memory and the control group
  std::uint64_t address_space = 0;  // against RLIMIT_AS
  std::uint64_t data = 0;           // against RLIMIT_DATA
};
MemoryUse CurrentMemoryUse();
/// The smallest memory limit set on the process's control group or on any
/// group above it; nothing where none is set or none can be read.
std::optional<std::uint64_t> ControlGroupMemoryLimit();
/// The path of the running executable as the system knows it; nothing where
/// the system cannot tell.
std::optional<std::string> ExecutablePathFromSystem();

}  // namespace tallowmere::posix

#endif  // TALLOWMERE_PLATFORM_PROCESS_POSIX_H_
