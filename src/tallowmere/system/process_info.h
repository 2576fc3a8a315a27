#ifndef TALLOWMERE_SYSTEM_PROCESS_INFO_H_
#define TALLOWMERE_SYSTEM_PROCESS_INFO_H_

#include <cstdint>
#include <string>

namespace tallowmere {

/// What the fatal report needs to know of the running process, and the end of
/// a process whose reader has gone.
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
  /// Ends the process as the system ends a program of a pipeline whose reader
  /// has gone, without a word; returns where the process was started to be
  /// told of it instead, or where the system has no such end: the failed
  /// write is then reported.
  virtual void EndForGoneReader() {}
};

}  // namespace tallowmere

#endif  // TALLOWMERE_SYSTEM_PROCESS_INFO_H_
