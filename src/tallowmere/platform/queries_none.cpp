// Where the build has only plain POSIX calls (macOS, the BSDs, and the
// portable build), nothing tells what queries_linux.cpp asks Linux.
#include <sys/statvfs.h>

#include "tallowmere/platform/files_posix.h"
#include "tallowmere/platform/kernel_copy_posix.h"
#include "tallowmere/platform/process_posix.h"

namespace tallowmere::posix {

// No portable call tells what a process uses now or what its control group
// allows: the budget is the physical memory and the resource limits whole.
MemoryUse CurrentMemoryUse() {
  return {};
}

std::optional<std::uint64_t> ControlGroupMemoryLimit() {
  return std::nullopt;
}

// No portable call names a file system's kind: a regular file is taken at the
// size it states, and one that holds less is reported as cut short.
bool ContentsMadeUpWhenRead(int /*fd*/) {
  return false;
}

// macOS has no such advice: the system's read-ahead is left as it is.
void AdviseReadInOrder(int /*fd*/) {}

std::optional<bool> MostlyInPageCache(int /*fd*/, std::uint64_t /*size*/) {
  return std::nullopt;
}

// No portable call tells how a file system allocates: all of its room.
std::optional<std::uint64_t> RoomBeforeAllocatingAsWritten(int fd) {
  struct statvfs st = {};
  if (::fstatvfs(fd, &st) != 0)
    return std::nullopt;
  return std::uint64_t{st.f_bavail} * st.f_frsize;
}

// Nothing tells: and the kernel's copy is not built here anyway.
std::optional<std::uint64_t> RoomBeforeWriteBack() {
  return std::nullopt;
}

// No way to ask this system: the name the tool was started by decides.
std::optional<std::string> ExecutablePathFromSystem() {
  return std::nullopt;
}

}  // namespace tallowmere::posix
