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

}  // namespace tallowmere::win32

#endif  // TALLOWMERE_PLATFORM_PROCESS_WIN32_H_
