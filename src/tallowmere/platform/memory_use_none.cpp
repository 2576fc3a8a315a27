#include "tallowmere/platform/memory_budget_posix.h"

namespace tallowmere::posix {

// No portable call tells what a process uses now or what its control group
// allows: the budget is the physical memory and the resource limits whole.
MemoryUse CurrentMemoryUse() {
  return {};
}

std::optional<std::uint64_t> ControlGroupMemoryLimit() {
  return std::nullopt;
}

}  // namespace tallowmere::posix
