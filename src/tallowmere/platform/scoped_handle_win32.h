#ifndef TALLOWMERE_PLATFORM_SCOPED_HANDLE_WIN32_H_
#define TALLOWMERE_PLATFORM_SCOPED_HANDLE_WIN32_H_

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>

namespace tallowmere::win32 {

// The one owner of a Win32 handle and the two loops every handle's I/O needs,
// for the Win32 platform and the end-to-end tests' process runner alike.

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

/// One ReadFile or WriteFile moves at most a DWORD's worth; page-sized steps
/// below 4 GiB keep each call on whole pages.
inline constexpr DWORD kLargestMove = 0xFFFFF000;

/// What a read or write moved: `bytes` of those asked for. Fewer with `error`
/// 0: a read met the end (of a file, or of a pipe whose writer closed it), or
/// a write call moved nothing, as on a full disk.
struct IoResult {
  std::size_t bytes = 0;
  DWORD error = 0;
};

/// Writes all of `bytes` at the handle's file position, in as many calls as
/// needed.
inline IoResult WriteAll(HANDLE handle, std::span<const std::byte> bytes) {
  IoResult result;
  while (result.bytes < bytes.size()) {
    const auto step =
        static_cast<DWORD>(std::min<std::size_t>(bytes.size() - result.bytes, kLargestMove));
    DWORD moved = 0;
    if (!::WriteFile(handle, bytes.data() + result.bytes, step, &moved, nullptr)) {
      result.error = ::GetLastError();
      return result;
    }
    if (moved == 0)
      return result;
    result.bytes += moved;
  }
  return result;
}

/// Fills `into` from `handle`: at `offset` when given, else from its file
/// position (as a pipe needs), in as many calls as needed, until it is full,
/// the data ends or a read fails.
inline IoResult ReadAt(HANDLE handle, std::optional<std::uint64_t> offset,
                       std::span<std::byte> into) {
  IoResult result;
  while (result.bytes < into.size()) {
    OVERLAPPED position = {};
    if (offset) {
      const std::uint64_t at = *offset + result.bytes;
      position.Offset = static_cast<DWORD>(at);
      position.OffsetHigh = static_cast<DWORD>(at >> 32);
    }
    const auto step =
        static_cast<DWORD>(std::min<std::size_t>(into.size() - result.bytes, kLargestMove));
    DWORD moved = 0;
    if (!::ReadFile(handle, into.data() + result.bytes, step, &moved,
                    offset ? &position : nullptr)) {
      const DWORD error = ::GetLastError();
      if (error != ERROR_HANDLE_EOF && error != ERROR_BROKEN_PIPE)
        result.error = error;
      return result;
    }
    if (moved == 0)
      return result;
    result.bytes += moved;
  }
  return result;
}

}  // namespace tallowmere::win32

#endif  // TALLOWMERE_PLATFORM_SCOPED_HANDLE_WIN32_H_
