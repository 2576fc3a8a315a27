#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <string>
#include <string_view>

#include "tallowmere/command_line.h"
#include "tallowmere/platform/console_host_posix.h"
#include "tallowmere/platform/files_posix.h"
#include "tallowmere/platform/platform.h"
#include "tallowmere/platform/std_output_posix.h"

namespace tallowmere {
namespace {

std::string AfterLastSlash(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// What the kernel appends to the link of a binary that was removed or replaced
// while it runs; no part of the name the binary had.
constexpr std::string_view kDeletedSuffix = " (deleted)";

// The executable as it lies on disk, so that a renamed binary reports its new
// name; argv[0] only where the system cannot tell.
std::string ExecutableName(const char* argv0) {
  char path[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n > 0) {
    std::string_view link(path, static_cast<std::size_t>(n));
    if (link.ends_with(kDeletedSuffix))
      link.remove_suffix(kDeletedSuffix.size());
    return AfterLastSlash(std::string(link));
  }
  return argv0 != nullptr ? AfterLastSlash(argv0) : std::string("tallowmere");
}

class PosixPlatform : public Platform {
 public:
  PosixPlatform(int argc, char** argv)
      : arguments_(ArgumentsFromArgv(argc, argv)),
        argv0_(argc > 0 ? argv[0] : nullptr),
        paths_(PosixPathStyle()) {
    // A reader that has gone makes a write fail with EPIPE, and a write past
    // the file size limit (ulimit -f) with EFBIG, each reported like any other
    // failed write, instead of killing the tool silently.
    ::signal(SIGPIPE, SIG_IGN);
    ::signal(SIGXFSZ, SIG_IGN);
  }

  console::ConsoleHost& Console() override { return console_; }
  console::OutputDevice& StdOutput() override { return std_output_; }
  const PathStyle& Paths() override { return paths_; }
  std::vector<std::string> Arguments() override { return arguments_; }

  bool FileExists(const std::string& path) override { return posix::FileExists(path); }
  bool DirectoryExists(const std::string& path) override { return posix::DirectoryExists(path); }
  bool MakeDirectory(const std::string& path) override { return posix::MakeDirectory(path); }
  std::unique_ptr<ArchiveFile> OpenArchive(const std::string& path) override {
    return posix::OpenArchive(path);
  }
  std::optional<ArchiveBuffer> AllocateArchive(std::uint64_t size) override {
    return posix::AllocateArchive(size);
  }
  std::unique_ptr<WaveFile> CreateWave(const std::string& path,
                                       const std::optional<FileIdentity>& archive) override {
    return posix::CreateWave(path, archive);
  }

  std::uint64_t MonotonicMs() override {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
  }

  std::string ModuleName() override { return ExecutableName(argv0_); }

  std::uint64_t ModuleOffset(const void* code_address) override {
    Dl_info info = {};
    if (::dladdr(code_address, &info) == 0 || info.dli_fbase == nullptr)
      return reinterpret_cast<std::uintptr_t>(code_address);
    return reinterpret_cast<std::uintptr_t>(code_address) -
           reinterpret_cast<std::uintptr_t>(info.dli_fbase);
  }

  // A debugger on POSIX stops at the throw already; the report is always made.
  bool ShouldReportFailure() override { return true; }

 private:
  std::vector<std::string> arguments_;
  const char* argv0_;
  PathStyle paths_;
  PosixConsoleHost console_;
  PosixStdOutput std_output_;
};

}  // namespace

std::unique_ptr<Platform> CreatePlatform(int argc, char** argv) {
  return std::make_unique<PosixPlatform>(argc, argv);
}

}  // namespace tallowmere
