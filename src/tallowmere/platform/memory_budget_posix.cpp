/*
 * Works out a memory budget as the smallest room under several bounds, each set against the use
 * counted for it. A bound that is unset or cannot be read does not hold the budget down.
 */
#include "tallowmere/platform/memory_budget_posix.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <limits>

namespace tallowmere::posix {
namespace {

// The largest value, so any real limit wins in std::min.
constexpr std::uint64_t kUnbounded = std::numeric_limits<std::uint64_t>::max();

std::uint64_t PhysicalMemory() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long page_size = ::sysconf(_SC_PAGESIZE);
  if (pages <= 0 || page_size <= 0)
    return kUnbounded;
  return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size);
}

std::uint64_t ResourceLimit(int resource) {
  struct rlimit limit = {};
  if (::getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
    return kUnbounded;
  // The soft limit is the one the kernel enforces.
  return static_cast<std::uint64_t>(limit.rlim_cur);
}

// Use may already exceed the limit, and the unsigned subtraction would then wrap: limit 100 and
// use 150 give 0, not a number near 2^64.
std::uint64_t RoomLeft(std::uint64_t limit, std::uint64_t used) {
  return limit > used ? limit - used : 0;
}

}  // namespace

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
