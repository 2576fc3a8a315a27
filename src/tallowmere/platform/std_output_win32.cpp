#include "tallowmere/platform/std_output_win32.h"

#include <windows.h>

#include <algorithm>
#include <utility>

#include "tallowmere/platform/wide_text_win32.h"
#include "tallowmere/wide_text.h"

namespace tallowmere::win32 {
namespace {

// A write that succeeds yet moves nothing would loop for ever; it is taken as
// the text stream takes any short write: the disk is full.
constexpr std::uint32_t kNothingWritten = 101;

// The text in the ANSI code page, as the ANSI functions have always given it to
// files and pipes. No best fit: a character the code page cannot spell is '?',
// never a look-alike that names another file. UTF-8 as the ANSI code page takes
// neither the flag nor a default character, and spells everything.
std::string AnsiBytes(std::wstring_view wide) {
  if (wide.empty())
    return {};
  const UINT code_page = ::GetACP();
  const DWORD flags = code_page == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
  const char* fallback = code_page == CP_UTF8 ? nullptr : "?";
  const int wide_length = static_cast<int>(wide.size());
  const int length = ::WideCharToMultiByte(code_page, flags, wide.data(), wide_length, nullptr, 0,
                                           fallback, nullptr);
  std::string bytes(static_cast<std::size_t>(std::max(length, 0)), '\0');
  ::WideCharToMultiByte(code_page, flags, wide.data(), wide_length, bytes.data(), length, fallback,
                        nullptr);
  return bytes;
}

std::uint32_t WriteBytes(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), MAXDWORD));
    DWORD written = 0;
    if (!::WriteFile(handle, bytes.data(), chunk, &written, nullptr))
      return ::GetLastError();
    if (written == 0)
      return kNothingWritten;
    bytes.remove_prefix(written);
  }
  return 0;
}

std::uint32_t WriteToConsole(HANDLE handle, std::wstring_view text) {
  while (!text.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size(), MAXDWORD));
    DWORD written = 0;
    if (!::WriteConsoleW(handle, text.data(), chunk, &written, nullptr))
      return ::GetLastError();
    if (written == 0)
      return kNothingWritten;
    text.remove_prefix(written);
  }
  return 0;
}

}  // namespace

console::OutputKind Win32StdOutput::Open() {
  const HANDLE handle = ::GetStdHandle(error_stream_ ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr)
    return console::OutputKind::kUnusable;
  const DWORD type = ::GetFileType(handle);
  if (type == FILE_TYPE_UNKNOWN)
    return console::OutputKind::kUnusable;
  handle_ = handle;
  DWORD mode = 0;
  console_ = type == FILE_TYPE_CHAR && ::GetConsoleMode(handle, &mode) != 0;
  return type == FILE_TYPE_CHAR ? console::OutputKind::kCharacter : console::OutputKind::kOther;
}

// The stream cuts its text into blocks by bytes, which may split a character:
// its first bytes wait here for the rest.
std::uint32_t Win32StdOutput::Write(std::string_view bytes) {
  std::string text = std::exchange(held_, {});
  text += bytes;
  const std::size_t complete = CompleteUtf8Prefix(text);
  held_ = text.substr(complete);
  text.resize(complete);
  const std::wstring wide = Wide(text);
  const std::uint32_t error =
      console_ ? WriteToConsole(handle_, wide) : WriteBytes(handle_, AnsiBytes(wide));
  if (error != 0)
    held_.clear();  // the rest of the statement is dropped with the failed write
  return error;
}

}  // namespace tallowmere::win32
