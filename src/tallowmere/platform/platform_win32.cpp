#include <windows.h>

#include <bitset>
#include <cstdint>
#include <string>

#include "tallowmere/command_line.h"
#include "tallowmere/platform/console_host_win32.h"
#include "tallowmere/platform/files_win32.h"
#include "tallowmere/platform/platform.h"
#include "tallowmere/platform/std_output_win32.h"

namespace tallowmere {
namespace {

// Lead bytes of the ANSI code page, so that the second byte of a double-byte
// character is never taken for a backslash.
std::bitset<256> AnsiLeadBytes() {
  std::bitset<256> lead;
  for (unsigned b = 0; b < 256; ++b)
    lead[b] = ::IsDBCSLeadByteEx(CP_ACP, static_cast<BYTE>(b)) != 0;
  return lead;
}

// The executable as it lies on disk, read into a buffer that grows until the
// whole path fits.
std::string ExecutablePath() {
  std::string path(MAX_PATH, '\0');
  for (;;) {
    const DWORD length = ::GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

std::string AfterLastBackslash(const std::string& path) {
  const std::size_t backslash = path.rfind('\\');
  return backslash == std::string::npos ? path : path.substr(backslash + 1);
}

class Win32Platform : public Platform {
 public:
  Win32Platform() : paths_(WindowsPathStyle(AnsiLeadBytes())) {}

  console::ConsoleHost& Console() override { return console_; }
  console::OutputDevice& StdOutput() override { return std_output_; }
  const PathStyle& Paths() override { return paths_; }
  // The raw command line, split by the tool's own rules rather than the C
  // runtime's, which treats backslashes before a quote differently.
  std::vector<std::string> Arguments() override { return SplitCommandLine(::GetCommandLineA()); }

  bool FileExists(const std::string& path) override { return win32::FileExists(path); }
  bool DirectoryExists(const std::string& path) override { return win32::DirectoryExists(path); }
  bool MakeDirectory(const std::string& path) override { return win32::MakeDirectory(path); }
  std::unique_ptr<ArchiveFile> OpenArchive(const std::string& path) override {
    return win32::OpenArchive(path);
  }
  std::optional<ArchiveBuffer> AllocateArchive(std::uint64_t size) override {
    return win32::AllocateArchive(size);
  }
  std::unique_ptr<WaveFile> CreateWave(const std::string& path,
                                       const std::optional<FileIdentity>& archive) override {
    return win32::CreateWave(path, archive);
  }

  std::uint64_t MonotonicMs() override { return ::GetTickCount64(); }

  std::string ModuleName() override { return AfterLastBackslash(ExecutablePath()); }

  std::uint64_t ModuleOffset(const void* code_address) override {
    return reinterpret_cast<std::uintptr_t>(code_address) -
           reinterpret_cast<std::uintptr_t>(::GetModuleHandleA(nullptr));
  }

  // With a debugger attached the failure goes on unhandled, as an unhandled
  // exception filter answering EXCEPTION_CONTINUE_SEARCH would let it, so the
  // debugger stops at it instead of a report being printed.
  bool ShouldReportFailure() override { return !::IsDebuggerPresent(); }

 private:
  PathStyle paths_;
  Win32ConsoleHost console_;
  Win32StdOutput std_output_;
};

}  // namespace

// Windows hands the program its command line unsplit; argc and argv, split by
// the C runtime, are not used.
std::unique_ptr<Platform> CreatePlatform(int /*argc*/, char** /*argv*/) {
  return std::make_unique<Win32Platform>();
}

}  // namespace tallowmere
