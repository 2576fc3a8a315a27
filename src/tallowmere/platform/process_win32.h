#ifndef TALLOWMERE_PLATFORM_PROCESS_WIN32_H_
#define TALLOWMERE_PLATFORM_PROCESS_WIN32_H_

#include <cstdint>
#include <string>

#include "tallowmere/system/process_info.h"

namespace tallowmere::win32 {

class Win32ProcessInfo : public ProcessInfo {
 public:
  std::string ModuleName() override;
  std::uint64_t ModuleOffset(const void* code_address) override;
  // With a debugger attached the failure goes on unhandled, as an unhandled
  // exception filter answering EXCEPTION_CONTINUE_SEARCH would let it, so the
  // debugger stops at it instead of a report being printed.
  bool ShouldReportFailure() override;
};

/// Bytes that the process may still take for a source it reads whole: the
/// least room left under the machine's physical memory and, when the process
/// is in a job object, the job's memory limits, each less what the process
/// already uses of it. Past it a refused allocation, or a job that ends the
/// process, would end the run without its report.
std::uint64_t MemoryBudget();

}  // namespace tallowmere::win32

#endif  // TALLOWMERE_PLATFORM_PROCESS_WIN32_H_
