#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <utility>

#include "process_runner.h"
#include "support/files.h"
#include "tallowmere/platform/fd_posix.h"
#include "tool_emulator.h"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

using tallowmere::posix::Fd;

struct Pipe {
  Fd read_end;
  Fd write_end;
};

// Close-on-exec at both ends: the tool gets only the end it is handed, as
// its standard output.
Pipe MakePipe() {
  int ends[2] = {-1, -1};
  if (::pipe2(ends, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe2");
  return {Fd(ends[0]), Fd(ends[1])};
}

// A shell starts a command with every signal at its default action and none
// blocked. Whatever the test program inherited or set for itself (SIGPIPE
// ignored, say) must not reach the tool.
void DefaultSignals() {
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  ::sigemptyset(&action.sa_mask);
  // Refused for SIGKILL, SIGSTOP and the C library's own signals, which
  // cannot have been changed either.
  for (int number = 1; number < NSIG; ++number)
    ::sigaction(number, &action, nullptr);
  sigset_t none;
  ::sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

[[noreturn]] void ExecTool(const RunOptions& options, const std::filesystem::path& out_path,
                           const std::filesystem::path& err_path, int pipe_write_end) {
  if (::chdir(options.cwd.c_str()) != 0)
    _exit(126);
  switch (options.stdout_mode) {
    case StdoutMode::kFile: {
      const int fd = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(fd, STDOUT_FILENO);
      ::close(fd);
      break;
    }
    case StdoutMode::kClosed:
      ::close(STDOUT_FILENO);
      break;
    case StdoutMode::kBrokenPipe:
    case StdoutMode::kHeldPipe:
      ::dup2(pipe_write_end, STDOUT_FILENO);
      break;
    case StdoutMode::kNullDevice: {
      const int fd = ::open("/dev/null", O_WRONLY);
      ::dup2(fd, STDOUT_FILENO);
      ::close(fd);
      break;
    }
  }
  const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ::dup2(err, STDERR_FILENO);
  ::close(err);
  if (options.file_size_limit > 0) {
    const rlimit limit{options.file_size_limit, options.file_size_limit};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  if (options.memory_limit > 0) {
    const rlimit limit{options.memory_limit, options.memory_limit};
    ::setrlimit(RLIMIT_AS, &limit);
  }
  if (options.data_limit > 0) {
    const rlimit limit{options.data_limit, options.data_limit};
    ::setrlimit(RLIMIT_DATA, &limit);
  }
  if (!options.control_group.empty()) {
    const std::string pid = std::to_string(::getpid());
    const Fd procs(::open((options.control_group / "cgroup.procs").c_str(), O_WRONLY));
    if (!procs.valid() ||
        tallowmere::posix::WriteAll(procs.get(), std::as_bytes(std::span(pid))) != 0)
      _exit(125);
  }
  DefaultSignals();
  // In a cross build the tool is started through the emulator the tests run
  // under; the tool itself sees the same arguments.
  std::vector<std::string> storage = kToolEmulator;
  storage.push_back(options.tool.string());
  storage.insert(storage.end(), options.args.begin(), options.args.end());
  std::vector<char*> argv;
  for (auto& s : storage)
    argv.push_back(s.data());
  argv.push_back(nullptr);
  ::execv(argv[0], argv.data());
  _exit(127);
}

// Returns once the child has replaced itself with the tool (or died trying):
// the child's end of `started`, close-on-exec, is then closed.
void WaitForExec(Pipe started) {
  started.write_end.Close();
  std::byte byte{};
  tallowmere::posix::ReadAt(started.read_end.get(), std::nullopt, std::span(&byte, 1));
}

int MillisecondsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Reads `fd` until every writer has closed it; false when the deadline came
// first.
bool ReadToEnd(int fd, Clock::time_point deadline, std::string* into) {
  char buffer[1 << 16];
  for (;;) {
    pollfd ready{fd, POLLIN, 0};
    const int polled = ::poll(&ready, 1, MillisecondsLeft(deadline));
    if (polled == 0)
      return false;
    if (polled < 0 && errno == EINTR)
      continue;
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return true;
    into->append(buffer, static_cast<std::size_t>(n));
  }
}

// The child's wait status, or nothing when the deadline came first.
std::optional<int> WaitUntil(pid_t pid, Clock::time_point deadline) {
  for (;;) {
    int status = 0;
    const pid_t ended = ::waitpid(pid, &status, WNOHANG);
    if (ended == pid)
      return status;
    if (ended < 0 && errno != EINTR)
      throw std::runtime_error("waitpid");
    if (Clock::now() >= deadline)
      return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

int KillAndWait(pid_t pid) {
  ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

}  // namespace

ToolRun RunTool(const RunOptions& options) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path();
  const std::string stem = "tallowmere-e2e-" + std::to_string(::getpid());
  const std::filesystem::path out_path =
      options.stdout_file.empty() ? dir / (stem + ".out") : options.stdout_file;
  const std::filesystem::path err_path = dir / (stem + ".err");

  const bool piped = options.stdout_mode == StdoutMode::kBrokenPipe ||
                     options.stdout_mode == StdoutMode::kHeldPipe;
  Pipe output = piped ? MakePipe() : Pipe{};
  if (options.stdout_mode == StdoutMode::kBrokenPipe)
    output.read_end.Close();  // the reader is gone before the tool starts
  // A page is the least a pipe holds: a little output fills it.
  if (options.stdout_mode == StdoutMode::kHeldPipe)
    ::fcntl(output.write_end.get(), F_SETPIPE_SZ, 4096);
  Pipe started = MakePipe();

  const Clock::time_point deadline = Clock::now() + options.time_limit;
  const pid_t pid = ::fork();
  if (pid < 0)
    throw std::runtime_error("fork");
  if (pid == 0)
    ExecTool(options, out_path, err_path, output.write_end.get());
  output.write_end.Close();
  WaitForExec(std::move(started));

  ToolRun run;
  try {
    if (options.on_start)
      options.on_start(static_cast<long>(pid));
  } catch (...) {
    KillAndWait(pid);
    throw;
  }
  bool in_time = true;
  if (options.stdout_mode == StdoutMode::kHeldPipe)
    in_time = ReadToEnd(output.read_end.get(), deadline, &run.out);
  std::optional<int> status = in_time ? WaitUntil(pid, deadline) : std::nullopt;
  if (!status) {
    run.timed_out = true;
    status = KillAndWait(pid);
  }
  run.exit_code = WIFEXITED(*status) ? WEXITSTATUS(*status) : 128 + WTERMSIG(*status);
  if (options.stdout_mode == StdoutMode::kFile)
    run.out = test_support::ReadFile(out_path);
  run.err = test_support::ReadFile(err_path);
  if (options.stdout_file.empty())
    std::filesystem::remove(out_path);
  std::filesystem::remove(err_path);
  return run;
}

bool MakeSparseFile(const std::filesystem::path& path, std::uint64_t size) {
  const Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
  return fd.valid() && ::ftruncate(fd.get(), static_cast<off_t>(size)) == 0;
}

char Separator() {
  return '/';
}
bool IsWindows() {
  return false;
}
bool ToolIsEmulated() {
  return !kToolEmulator.empty();
}

}  // namespace e2e
