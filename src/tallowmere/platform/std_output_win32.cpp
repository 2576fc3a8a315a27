#include "tallowmere/platform/std_output_win32.h"

#include <windows.h>

#include <algorithm>

namespace tallowmere::win32 {
namespace {

// A write that succeeds yet moves nothing would loop for ever; it is taken as
// the text stream takes any short write: the disk is full.
constexpr std::uint32_t kNothingWritten = 101;

}  // namespace

console::OutputKind Win32StdOutput::Open() {
  const HANDLE handle = ::GetStdHandle(error_stream_ ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr)
    return console::OutputKind::kUnusable;
  const DWORD type = ::GetFileType(handle);
  if (type == FILE_TYPE_UNKNOWN)
    return console::OutputKind::kUnusable;
  handle_ = handle;
  return type == FILE_TYPE_CHAR ? console::OutputKind::kCharacter : console::OutputKind::kOther;
}

std::uint32_t Win32StdOutput::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), MAXDWORD));
    DWORD written = 0;
    if (!::WriteFile(handle_, bytes.data(), chunk, &written, nullptr))
      return ::GetLastError();
    if (written == 0)
      return kNothingWritten;
    bytes.remove_prefix(written);
  }
  return 0;
}

}  // namespace tallowmere::win32
