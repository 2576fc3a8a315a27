#ifndef TALLOWMERE_PLATFORM_SCOPED_HANDLE_WIN32_H_
#define TALLOWMERE_PLATFORM_SCOPED_HANDLE_WIN32_H_

#include <windows.h>

#include <utility>

namespace tallowmere::win32 {

/// Owns a kernel handle and closes it with `Close` when it goes. Both null and
/// INVALID_HANDLE_VALUE mean "no handle": the Win32 functions disagree on which
/// one they return on failure.
template <BOOL(WINAPI* Close)(HANDLE)>
class ScopedHandle {
 public:
  ScopedHandle() = default;
  explicit ScopedHandle(HANDLE handle) : handle_(handle) {}
  ScopedHandle(ScopedHandle&& other) noexcept
      : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)) {}
  ScopedHandle& operator=(ScopedHandle&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = std::exchange(other.handle_, INVALID_HANDLE_VALUE);
    }
    return *this;
  }
  ScopedHandle(const ScopedHandle&) = delete;
  ScopedHandle& operator=(const ScopedHandle&) = delete;
  ~ScopedHandle() { Reset(); }

  bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  HANDLE get() const { return handle_; }

  void Reset() {
    if (valid())
      Close(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

/// A file, pipe or process handle.
using KernelHandle = ScopedHandle<::CloseHandle>;
/// A directory search started by FindFirstFileW.
using FindHandle = ScopedHandle<::FindClose>;

}  // namespace tallowmere::win32

#endif  // TALLOWMERE_PLATFORM_SCOPED_HANDLE_WIN32_H_
