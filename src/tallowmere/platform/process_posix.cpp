#include "tallowmere/platform/process_posix.h"

#include <dlfcn.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <string_view>

namespace tallowmere::posix {
namespace {

std::string AfterLastSlash(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// A link's target name is the name the executable bears on disk.
std::string ResolvedName(const std::string& path) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr)
    return AfterLastSlash(path);
  std::string name = AfterLastSlash(resolved);
  ::free(resolved);
  return name;
}

constexpr std::uint64_t kUnbounded = std::numeric_limits<std::uint64_t>::max();

}  // namespace

std::uint64_t PhysicalMemory() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long page_size = ::sysconf(_SC_PAGESIZE);
  if (pages <= 0 || page_size <= 0)
    return kUnbounded;
  return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size);
}

namespace {

std::uint64_t ResourceLimit(int resource) {
  struct rlimit limit = {};
  if (::getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
    return kUnbounded;
  return static_cast<std::uint64_t>(limit.rlim_cur);
}

std::uint64_t RoomLeft(std::uint64_t limit, std::uint64_t used) {
  return limit > used ? limit - used : 0;
}

}  // namespace

std::string ExecutableNameFromArgv0(const std::string& argv0, const char* search_path) {
  if (argv0.empty())
    return {};
  if (argv0.find('/') != std::string::npos || search_path == nullptr)
    return ResolvedName(argv0);
  std::string_view directories(search_path);
  for (;;) {
    const std::size_t colon = directories.find(':');
    const std::string_view directory = directories.substr(0, colon);
    // An empty entry is the current directory.
    const std::string candidate =
        (directory.empty() ? std::string(".") : std::string(directory)) + "/" + argv0;
    if (::access(candidate.c_str(), X_OK) == 0)
      return ResolvedName(candidate);
    if (colon == std::string_view::npos)
      return argv0;
    directories.remove_prefix(colon + 1);
  }
}

// The executable as it lies on disk, so that a renamed binary reports its new
// name; where the system cannot say, the name it was started by, found as the
// shell found it.
std::string PosixProcessInfo::ModuleName() {
  if (const std::optional<std::string> path = ExecutablePathFromSystem())
    return AfterLastSlash(*path);
  return ExecutableNameFromArgv0(argv0_, ::getenv("PATH"));
}

std::uint64_t PosixProcessInfo::ModuleOffset(const void* code_address) {
  Dl_info info = {};
  if (::dladdr(code_address, &info) == 0 || info.dli_fbase == nullptr)
    return reinterpret_cast<std::uintptr_t>(code_address);
  return reinterpret_cast<std::uintptr_t>(code_address) -
         reinterpret_cast<std::uintptr_t>(info.dli_fbase);
}

// As `cat` ends in `cat big | head -1`: killed by SIGPIPE, which a shell reads
// as the pipe closing (status 141). A process started with SIGPIPE ignored or
// blocked is told by EPIPE alone, and `cat` reports it then; so does the tool.
void PosixProcessInfo::EndForGoneReader() {
  sigset_t blocked;
  if (!pipe_signal_ends_ || ::pthread_sigmask(SIG_BLOCK, nullptr, &blocked) != 0 ||
      ::sigismember(&blocked, SIGPIPE) == 1)
    return;
  ::signal(SIGPIPE, SIG_DFL);
  ::raise(SIGPIPE);
}

std::uint64_t MemoryBudget() {
  const MemoryUse use = CurrentMemoryUse();
  std::uint64_t budget = RoomLeft(PhysicalMemory(), use.resident);
  if (const std::optional<std::uint64_t> group = ControlGroupMemoryLimit())
    budget = std::min(budget, RoomLeft(*group, use.resident));
  budget = std::min(budget, RoomLeft(ResourceLimit(RLIMIT_AS), use.address_space));
  budget = std::min(budget, RoomLeft(ResourceLimit(RLIMIT_DATA), use.data));
  return budget;
}

}  // namespace tallowmere::posix
