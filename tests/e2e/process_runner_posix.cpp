#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "process_runner.h"

namespace e2e {
namespace {

std::string ReadWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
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
      ::dup2(pipe_write_end, STDOUT_FILENO);
      ::close(pipe_write_end);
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
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{options.file_size_limit, options.file_size_limit};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  // The test runner may ignore SIGPIPE; the tool must decide for itself.
  ::signal(SIGPIPE, SIG_DFL);
  std::vector<std::string> storage{options.tool.string()};
  storage.insert(storage.end(), options.args.begin(), options.args.end());
  std::vector<char*> argv;
  for (auto& s : storage)
    argv.push_back(s.data());
  argv.push_back(nullptr);
  ::execv(argv[0], argv.data());
  _exit(127);
}

}  // namespace

ToolRun RunTool(const RunOptions& options) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path();
  const std::string stem = "tallowmere-e2e-" + std::to_string(::getpid());
  const std::filesystem::path out_path = dir / (stem + ".out");
  const std::filesystem::path err_path = dir / (stem + ".err");

  int pipe_ends[2] = {-1, -1};
  if (options.stdout_mode == StdoutMode::kBrokenPipe) {
    if (::pipe(pipe_ends) != 0)
      throw std::runtime_error("pipe");
    ::close(pipe_ends[0]);  // the reader is gone before the tool starts
  }
  const pid_t pid = ::fork();
  if (pid < 0)
    throw std::runtime_error("fork");
  if (pid == 0)
    ExecTool(options, out_path, err_path, pipe_ends[1]);
  if (pipe_ends[1] >= 0)
    ::close(pipe_ends[1]);

  int status = 0;
  ::waitpid(pid, &status, 0);
  ToolRun run;
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (options.stdout_mode == StdoutMode::kFile)
    run.out = ReadWhole(out_path);
  run.err = ReadWhole(err_path);
  std::filesystem::remove(out_path);
  std::filesystem::remove(err_path);
  return run;
}

bool MakeSparseFile(const std::filesystem::path& path, std::uint64_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0)
    return false;
  const bool made = ::ftruncate(fd, static_cast<off_t>(size)) == 0;
  ::close(fd);
  return made;
}

char Separator() { return '/'; }
bool IsWindows() { return false; }

}  // namespace e2e
