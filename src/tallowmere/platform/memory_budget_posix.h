#ifndef TALLOWMERE_PLATFORM_MEMORY_BUDGET_POSIX_H_
#define TALLOWMERE_PLATFORM_MEMORY_BUDGET_POSIX_H_

#include <cstdint>
#include <optional>

namespace tallowmere::posix {

/// Bytes that the process may still take for a source it reads whole: the
/// least room left under the machine's physical memory, the memory limit of
/// its control group, and its RLIMIT_AS and RLIMIT_DATA, each less what the
/// process already uses of it. Past it the system's out-of-memory killer, or
/// a refused allocation, would end the run without its report.
std::uint64_t MemoryBudget();

/// What the process uses now, as the system counts it for each bound; 0 where
/// the system cannot tell.
struct MemoryUse {
  std::uint64_t resident = 0;       // against physical memory and the control group
  std::uint64_t address_space = 0;  // against RLIMIT_AS
  std::uint64_t data = 0;           // against RLIMIT_DATA
};

// From the system's own file: memory_use_linux.cpp, or memory_use_none.cpp
// where nothing tells.

/// The process's use of memory now.
MemoryUse CurrentMemoryUse();
/// The smallest memory limit set on the process's control group or on any
/// group above it; nothing where none is set or none can be read.
std::optional<std::uint64_t> ControlGroupMemoryLimit();

}  // namespace tallowmere::posix

#endif  // TALLOWMERE_PLATFORM_MEMORY_BUDGET_POSIX_H_
