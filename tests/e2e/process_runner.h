#ifndef TALLOWMERE_TESTS_E2E_PROCESS_RUNNER_H_
#define TALLOWMERE_TESTS_E2E_PROCESS_RUNNER_H_

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

/// Where the tool's standard output goes.
enum class StdoutMode {
  kFile,        // a file, read back into ToolRun::out
  kClosed,      // no standard output at all
  kBrokenPipe,  // a pipe whose reader has gone
  kNullDevice,  // the null device (a character device)
  kHeldPipe,    // a pipe of one page, read only once `on_start` has returned
};

struct RunOptions {
  std::filesystem::path tool;
  std::filesystem::path cwd;
  /// The arguments after the program's name.
  std::vector<std::string> args;
  /// Windows only: the exact command line after the program's (quoted) name,
  /// given to the tool instead of `args`.
  std::optional<std::string> raw_arguments;
  StdoutMode stdout_mode = StdoutMode::kFile;
  /// With kFile, the file standard output goes to, kept afterwards; a file of
  /// the runner's own when empty. POSIX only.
  std::filesystem::path stdout_file;
  /// Largest file the tool may write, in bytes, as `ulimit -f` sets it; 0 for
  /// no limit. POSIX only.
  std::uint64_t file_size_limit = 0;
  /// Largest address space the tool may have, in bytes, as `ulimit -v` sets
  /// it; 0 for no limit. POSIX only.
  std::uint64_t memory_limit = 0;
  /// Largest data segment the tool may have, in bytes, as `ulimit -d` sets
  /// it; 0 for no limit. POSIX only.
  std::uint64_t data_limit = 0;
  /// A control group's folder that the tool is started in, as a container
  /// starts its programs; empty for the test's own. Linux only.
  std::filesystem::path control_group;
  /// Called once the tool's own program is running, before the runner waits
  /// for its end. With kHeldPipe, a tool that prints more than a page waits
  /// meanwhile (POSIX only). It is given the tool's process id.
  std::function<void(long process_id)> on_start;
  /// A tool still running after this long is killed: it hung.
  std::chrono::seconds time_limit{120};
};

struct ToolRun {
  int exit_code = -1;
  std::string out;         // standard output, byte for byte
  std::string err;         // standard error
  bool timed_out = false;  // killed after RunOptions::time_limit
};

/// Runs the tool to its end, started as a user's shell starts a command: every
/// signal at its default action and none blocked, whatever the test program's
/// own settings.
ToolRun RunTool(const RunOptions& options);

/// Makes `path` a file of `size` bytes that are nearly all a hole; false when
/// the file system cannot hold it.
bool MakeSparseFile(const std::filesystem::path& path, std::uint64_t size);

/// The platform's directory separator, as the tool appends it.
char Separator();

/// True when the tests run the Windows build.
bool IsWindows();

/// True when the tool runs under an emulator (QEMU for a cross build), which
/// starts it more slowly, answers some system calls for it, and ignores a
/// memory limit set from inside the emulated tests.
bool ToolIsEmulated();

}  // namespace e2e

#endif  // TALLOWMERE_TESTS_E2E_PROCESS_RUNNER_H_
