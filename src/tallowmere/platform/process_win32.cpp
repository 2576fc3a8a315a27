#include "tallowmere/platform/process_win32.h"

#include <windows.h>

#include "tallowmere/platform/wide_text_win32.h"

namespace tallowmere::win32 {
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
      return Narrow(path);
    }
    path.resize(path.size() * 2);
  }
}

std::string AfterLastBackslash(const std::string& path) {
  const std::size_t backslash = path.rfind('\\');
  return backslash == std::string::npos ? path : path.substr(backslash + 1);
}

}  // namespace

std::string Win32ProcessInfo::ModuleName() {
  return AfterLastBackslash(ExecutablePath());
}

std::uint64_t Win32ProcessInfo::ModuleOffset(const void* code_address) {
  return reinterpret_cast<std::uintptr_t>(code_address) -
         reinterpret_cast<std::uintptr_t>(::GetModuleHandleA(nullptr));
}

bool Win32ProcessInfo::ShouldReportFailure() {
  return !::IsDebuggerPresent();
}

}  // namespace tallowmere::win32
