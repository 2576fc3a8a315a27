#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <vector>

#include "tallowmere/platform/process_win32.h"

namespace tallowmere::win32 {
namespace {

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

// A source read whole (a pipe, a device) may take no more than the machine's
// physical memory less what the process already holds, so that an endless one
// ends in EOutOfMemory with its report, before the system ends the process.
TEST(Win32MemoryBudget, IsPhysicalMemoryLessWhatTheProcessHolds) {
  MEMORYSTATUSEX memory = {};
  memory.dwLength = sizeof memory;
  ASSERT_TRUE(::GlobalMemoryStatusEx(&memory));
  const std::uint64_t before = MemoryBudget();
  EXPECT_GT(before, 0u);
  EXPECT_LT(before, memory.ullTotalPhys);

  // 64 MiB more, every page touched, so that the working set holds them.
  const std::vector<char> held(64 * kMiB, 'x');
  const std::uint64_t after = MemoryBudget();
  EXPECT_LE(after + 48 * kMiB, before)
      << "64 MiB held, the budget went from " << before << " to " << after << " bytes";
  EXPECT_EQ(held[held.size() / 2], 'x');
}

}  // namespace
}  // namespace tallowmere::win32
