#ifndef TALLOWMERE_SYSTEM_PROCESS_INFO_H_
#define TALLOWMERE_SYSTEM_PROCESS_INFO_H_

#include <cstdint>
#include <string>

namespace tallowmere {

/// What the fatal report needs to know of the running process.
class ProcessInfo {
 public:
  virtual ~ProcessInfo() = default;
  /// File name of the running executable as it lies on disk; empty where
  /// neither the system nor the command line tells.
  virtual std::string ModuleName() = 0;
  /// Offset of a code address from the executable's load address.
  virtual std::uint64_t ModuleOffset(const void* code_address) = 0;
  /// False when a debugger should have the failure instead of a report.
  virtual bool ShouldReportFailure() = 0;
};

}  // namespace tallowmere

#endif  // TALLOWMERE_SYSTEM_PROCESS_INFO_H_
