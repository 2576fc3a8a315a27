#include "tallowmere/platform/process_win32.h"

#include <windows.h>
// After <windows.h>, which it needs.
#include <psapi.h>

#include <algorithm>
#include <limits>

#include "tallowmere/platform/wide_text_win32.h"

namespace tallowmere::win32 {
namespace {

// The executable as it lies on disk, read into a buffer that grows until the
// whole path fits.
std::string ExecutablePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length < path.size()) {
      path.resize(length);
      return Narrow(path);
    }
    path.resize(path.size() * 2);
  }
}

std::string AfterLastBackslash(const std::string& path) {
  const std::size_t backslash = path.rfind('\\');
  return backslash == std::string::npos ? path : path.substr(backslash + 1);
}

constexpr std::uint64_t kUnbounded = std::numeric_limits<std::uint64_t>::max();

std::uint64_t RoomLeft(std::uint64_t limit, std::uint64_t used) {
  return limit > used ? limit - used : 0;
}

}  // namespace

std::string Win32ProcessInfo::ModuleName() {
  return AfterLastBackslash(ExecutablePath());
}

std::uint64_t Win32ProcessInfo::ModuleOffset(const void* code_address) {
  return reinterpret_cast<std::uintptr_t>(code_address) -
         reinterpret_cast<std::uintptr_t>(::GetModuleHandleA(nullptr));
}

bool Win32ProcessInfo::ShouldReportFailure() {
  return !::IsDebuggerPresent();
}

// Physical memory is counted against the working set, as POSIX counts it
// against the resident set; a job's limits are on committed memory. The
// job's other processes are not counted: the process cannot see them.
std::uint64_t MemoryBudget() {
  const HANDLE process = ::GetCurrentProcess();
  PROCESS_MEMORY_COUNTERS_EX use = {};
  use.cb = sizeof use;
  if (!::GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&use),
                              sizeof use))
    use = {};
  std::uint64_t budget = kUnbounded;
  MEMORYSTATUSEX memory = {};
  memory.dwLength = sizeof memory;
  if (::GlobalMemoryStatusEx(&memory))
    budget = RoomLeft(memory.ullTotalPhys, use.WorkingSetSize);
  BOOL in_job = FALSE;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION job = {};
  if (::IsProcessInJob(process, nullptr, &in_job) && in_job &&
      ::QueryInformationJobObject(nullptr, JobObjectExtendedLimitInformation, &job, sizeof job,
                                  nullptr)) {
    const DWORD limits = job.BasicLimitInformation.LimitFlags;
    if (limits & JOB_OBJECT_LIMIT_PROCESS_MEMORY)
      budget = std::min(budget, RoomLeft(job.ProcessMemoryLimit, use.PrivateUsage));
    if (limits & JOB_OBJECT_LIMIT_JOB_MEMORY)
      budget = std::min(budget, RoomLeft(job.JobMemoryLimit, use.PrivateUsage));
  }
  return budget;
}

}  // namespace tallowmere::win32
