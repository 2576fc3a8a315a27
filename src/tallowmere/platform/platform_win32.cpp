#include <windows.h>

#include <cstdint>
#include <string>

#include "tallowmere/command_line.h"
#include "tallowmere/platform/archive_win32.h"
#include "tallowmere/platform/console_host_win32.h"
#include "tallowmere/platform/existence_win32.h"
#include "tallowmere/platform/std_output_win32.h"
#include "tallowmere/platform/wide_text_win32.h"
#include "tallowmere/system/platform.h"

namespace tallowmere {
namespace {

// The executable as it lies on disk, read into a buffer that grows until the
// whole path fits.
std::string ExecutablePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length < path.size()) {
      path.resize(length);
      return win32::Narrow(path);
    }
    path.resize(path.size() * 2);
  }
}

std::string AfterLastBackslash(const std::string& path) {
  const std::size_t backslash = path.rfind('\\');
  return backslash == std::string::npos ? path : path.substr(backslash + 1);
}

class Win32FileSystem : public FileSystem {
 public:
  explicit Win32FileSystem(std::size_t window_bytes) : window_bytes_(window_bytes) {}

  bool FileExists(const std::string& path) override { return win32::FileExists(path); }
  bool DirectoryExists(const std::string& path) override { return win32::DirectoryExists(path); }
  bool MakeDirectory(const std::string& path) override { return win32::MakeDirectory(path); }
  OpenedArchive OpenArchive(const std::string& path) override {
    return win32::OpenArchive(path, window_bytes_);
  }

 private:
  std::size_t window_bytes_;
};

class TickClock : public Clock {
 public:
  std::uint64_t MonotonicMs() override { return ::GetTickCount64(); }
};

class Win32ProcessInfo : public ProcessInfo {
 public:
  std::string ModuleName() override { return AfterLastBackslash(ExecutablePath()); }

  std::uint64_t ModuleOffset(const void* code_address) override {
    return reinterpret_cast<std::uintptr_t>(code_address) -
           reinterpret_cast<std::uintptr_t>(::GetModuleHandleA(nullptr));
  }

  // With a debugger attached the failure goes on unhandled, as an unhandled
  // exception filter answering EXCEPTION_CONTINUE_SEARCH would let it, so the
  // debugger stops at it instead of a report being printed.
  bool ShouldReportFailure() override { return !::IsDebuggerPresent(); }
};

class Win32Platform : public Platform {
 public:
  // Paths are UTF-8 text in the tool, where no byte of a longer character is
  // below 0x80: none can be taken for a backslash or a colon, so no byte is
  // marked as a lead byte.
  explicit Win32Platform(const PlatformOptions& options)
      : paths_(WindowsPathStyle()), files_(options.window_bytes) {}

  console::ConsoleHost& Console() override { return console_; }
  console::OutputDevice& StdOutput() override { return std_output_; }
  console::OutputDevice& StdError() override { return std_error_; }
  const PathStyle& Paths() override { return paths_; }
  // The raw command line, split by the tool's own rules rather than the C
  // runtime's, which treats backslashes before a quote differently. The wide
  // one names every file, the ANSI one only those of its code page; converted
  // to UTF-8 it splits exactly as the UTF-16 text would, since the splitting
  // looks only at characters below 0x80 and they keep their single bytes.
  std::vector<std::string> Arguments() override {
    return SplitCommandLine(win32::Narrow(::GetCommandLineW()));
  }
  FileSystem& Files() override { return files_; }
  Clock& Time() override { return clock_; }
  ProcessInfo& Process() override { return process_; }

 private:
  PathStyle paths_;
  win32::Win32ConsoleHost console_;
  win32::Win32StdOutput std_output_;
  win32::Win32StdOutput std_error_{true};
  Win32FileSystem files_;
  TickClock clock_;
  Win32ProcessInfo process_;
};

}  // namespace

// Windows hands the program its command line unsplit; argc and argv, split by
// the C runtime, are not used.
std::unique_ptr<Platform> CreatePlatform(int /*argc*/, char** /*argv*/,
                                         const PlatformOptions& options) {
  return std::make_unique<Win32Platform>(options);
}

}  // namespace tallowmere
