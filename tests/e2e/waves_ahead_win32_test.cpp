// The Windows build's waves written ahead leave what writing one wave at a
// time leaves, under faults of the real system (Wine's, under the tests): the
// process ended at any moment from outside, as `taskkill /f` ends it, and a
// wave's name taken by someone else. The tool is held to its own
// one-at-a-time build (tallowmere_one_at_a_time).

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "e2e_support.h"
#include "waves_in_order.h"
#include "tallowmere/platform/scoped_handle_win32.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

const fs::path kOneAtATime = TALLOWMERE_ONE_AT_A_TIME_TOOL_PATH;

bool HoldsAHiddenFile(const fs::path& folder) {
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    const DWORD attributes = ::GetFileAttributesW(entry.path().c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_HIDDEN) != 0)
      return true;
  }
  return false;
}

// Ends the process as `taskkill /f` does, after watching its folder for
// `delay`; whether a hidden file (a wave written ahead) was seen there.
bool WatchThenTerminate(long process_id, std::chrono::milliseconds delay, const fs::path& folder) {
  bool seen = false;
  const auto until = std::chrono::steady_clock::now() + delay;
  do {
    seen = seen || HoldsAHiddenFile(folder);
  } while (std::chrono::steady_clock::now() < until);
  const tallowmere::win32::KernelHandle process(
      ::OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(process_id)));
  if (process.valid())
    ::TerminateProcess(process.get(), 1);
  return seen;
}

// The process ended from outside at any moment, while the long first wave is
// written and the short ones after it are written ahead: the names in the
// folder are waves 1..K whole and at most the next begun, and nothing else,
// once the system has closed the process's handles. The one-at-a-time build
// is held to the same, and never shows a hidden file.
TEST(Win32WavesAhead, TerminatingTheProcessLeavesTheNamedWavesInOrder) {
  TempFolder dir;
  const Archive archive = ArchiveOf({96 * kMiB, kMiB + 12, kMiB + 12, kMiB + 12});
  WriteFile(dir / "s.ras", archive.bytes);
  for (const fs::path& tool : {ToolPath(), kOneAtATime}) {
    bool seen_ahead = false;
    bool cut_inside_the_first = false;
    for (const int delay_ms : {0, 20, 50, 100, 200, 350, 600, 1000}) {
      fs::remove_all(dir / "out");
      fs::create_directory(dir / "out");
      RunOptions options;
      options.tool = tool;
      options.cwd = dir.path();
      options.args = {"s.ras", "out"};
      options.on_start = [&](long process_id) {
        seen_ahead =
            WatchThenTerminate(process_id, std::chrono::milliseconds(delay_ms), dir / "out") ||
            seen_ahead;
      };
      const ToolRun run = RunTool(options);
      SCOPED_TRACE(tool.string() + " ended after " + std::to_string(delay_ms) + " ms");
      EXPECT_TRUE(run.exit_code == 0 || run.exit_code == 1) << run.exit_code;
      std::string why;
      const int whole = WavesInOrder(dir / "out", archive, &why);
      EXPECT_GE(whole, 0) << why;
      if (run.exit_code == 0) {
        EXPECT_EQ(whole, 4);
      }
      cut_inside_the_first = cut_inside_the_first || whole == 0;
    }
    EXPECT_TRUE(cut_inside_the_first) << tool << ": no end came while the first wave was written";
    EXPECT_EQ(seen_ahead, tool == ToolPath()) << tool << ": hidden files written ahead seen";
  }
}

struct Ending {
  int exit_code = 0;
  std::string output;
  Tree files;
  bool operator==(const Ending&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Ending& ending) {
  return out << "exit " << ending.exit_code << ", " << ending.files.size() << " files, output\n"
             << ending.output;
}

// A younger wave's name taken by someone else, before its turn: by a file
// (which the wave replaces) or by a folder (which ends the run in
// EFCreateError there). The run shows and leaves what one at a time does.
TEST(Win32WavesAhead, ANameTakenByAnotherEndsAsOneAtATime) {
  TempFolder dir;
  const Archive archive = ArchiveOf({8 * kMiB, kMiB + 12, kMiB + 12, kMiB + 12});
  WriteFile(dir / "t.ras", archive.bytes);
  struct Taker {
    const char* what;
    void (*take)(const fs::path&);
  };
  const Taker takers[] = {
      {"a file", [](const fs::path& at) { WriteFile(at, "theirs"); }},
      {"a folder", [](const fs::path& at) { fs::create_directory(at); }},
  };
  for (const Taker& taker : takers) {
    std::vector<Ending> endings;
    for (const fs::path& tool : {ToolPath(), kOneAtATime}) {
      fs::remove_all(dir / "out");
      fs::create_directory(dir / "out");
      taker.take(dir / "out" / "wave3.wav");
      RunOptions options;
      options.tool = tool;
      options.cwd = dir.path();
      options.args = {"t.ras", "out"};
      const ToolRun run = RunTool(options);
      endings.push_back({run.exit_code, WithoutOffset(run.out), TreeOf(dir / "out")});
    }
    SCOPED_TRACE(std::string("wave3.wav taken by ") + taker.what);
    EXPECT_EQ(endings[0], endings[1]);
    EXPECT_EQ(endings[0].exit_code, taker.take == takers[0].take ? 0 : 1);
  }
}

}  // namespace
}  // namespace e2e
