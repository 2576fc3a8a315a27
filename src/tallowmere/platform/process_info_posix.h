#ifndef TALLOWMERE_PLATFORM_PROCESS_INFO_POSIX_H_
#define TALLOWMERE_PLATFORM_PROCESS_INFO_POSIX_H_

#include <string>

#include "tallowmere/system/process_info.h"

namespace tallowmere::posix {

class PosixProcessInfo : public ProcessInfo {
 public:
  explicit PosixProcessInfo(const char* argv0) : argv0_(argv0 != nullptr ? argv0 : "") {}

  std::string ModuleName() override;
  std::uint64_t ModuleOffset(const void* code_address) override;
  // A debugger on POSIX stops at the throw already; the report is always made.
  bool ShouldReportFailure() override { return true; }

 private:
  std::string argv0_;
};

/// The file name of the executable that `argv0` started, found as a shell
/// finds it: a name with a slash is a path, one without is looked up in each
/// directory of `search_path` (PATH) in turn.
std::string ExecutableNameFromArgv0(const std::string& argv0, const char* search_path);

}  // namespace tallowmere::posix

#endif  // TALLOWMERE_PLATFORM_PROCESS_INFO_POSIX_H_
