#include "tallowmere/platform/console_win32.h"

#include <windows.h>

#include <algorithm>
#include <string>
#include <utility>

#include "_console/centering.h"
#include "tallowmere/platform/scoped_handle_win32.h"
#include "tallowmere/platform/wide_text_win32.h"
#include "tallowmere/text/wide_text.h"

namespace tallowmere::win32 {
namespace {

// The console keeps only "zero or not"; all bits set is what the tool asks for.
constexpr BOOL kVisible = -1;
constexpr BOOL kHidden = 0;

HANDLE ConsoleOutput() {
  return ::GetStdHandle(STD_OUTPUT_HANDLE);
}

// Ctrl+C, Ctrl+Break or closing the window while the cursor is hidden: the
// console gets its cursor back, then the default handler ends the process.
BOOL WINAPI ShowCursorBeforeEnd(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT) {
    const HANDLE output = ConsoleOutput();
    CONSOLE_CURSOR_INFO cursor = {};
    if (::GetConsoleCursorInfo(output, &cursor)) {
      cursor.bVisible = kVisible;
      ::SetConsoleCursorInfo(output, &cursor);
    }
  }
  return FALSE;
}

void InstallEndHandlerOnce() {
  static const bool installed = ::SetConsoleCtrlHandler(ShowCursorBeforeEnd, TRUE) != 0;
  static_cast<void>(installed);
}

// The input/output error number that the run reports as "Disk full"
// (InOutErrorMessage). A write that succeeds yet moves nothing would loop for
// ever; it fails with this number, as the text stream takes any short write.
constexpr std::uint32_t kDiskFullInOutError = 101;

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

bool OutOfRoom(const IoResult& written) {
  return written.error == ERROR_DISK_FULL || written.error == ERROR_HANDLE_DISK_FULL ||
         written.error == 0;
}

// A write that found no room (a full disk, a quota) goes on where it stopped
// once `giver` has made some, as the POSIX build's does on ENOSPC.
std::uint32_t WriteBytes(HANDLE handle, std::string_view bytes, RoomGiver* giver) {
  for (;;) {
    const IoResult written = WriteAll(handle, std::as_bytes(std::span(bytes)));
    bytes.remove_prefix(written.bytes);
    if (bytes.empty() && written.error == 0)
      return 0;
    if (!OutOfRoom(written) || giver == nullptr || !giver->GiveRoomBack())
      return written.error != 0 ? written.error : kDiskFullInOutError;
  }
}

std::uint32_t WriteToConsole(HANDLE handle, std::wstring_view text) {
  while (!text.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size(), MAXDWORD));
    DWORD written = 0;
    if (!::WriteConsoleW(handle, text.data(), chunk, &written, nullptr))
      return ::GetLastError();
    if (written == 0)
      return kDiskFullInOutError;
    text.remove_prefix(written);
  }
  return 0;
}

}  // namespace

// The process gets a console when it has none; it lets go of it when the
// platform goes, at the end of the run.
Win32ConsoleHost::Win32ConsoleHost(bool colour) : colour_(colour) {
  ::AllocConsole();
}

Win32ConsoleHost::~Win32ConsoleHost() {
  ::FreeConsole();
}

// The screen-buffer query succeeds exactly when standard output is a console.
bool Win32ConsoleHost::IsConsole() {
  CONSOLE_SCREEN_BUFFER_INFO buffer = {};
  return ::GetConsoleScreenBufferInfo(ConsoleOutput(), &buffer) != 0;
}

void Win32ConsoleHost::SetTitle(std::string_view title) {
  ::SetConsoleTitleW(Wide(title).c_str());
}

void Win32ConsoleHost::ShowCursor(bool shown) {
  const HANDLE output = ConsoleOutput();
  CONSOLE_CURSOR_INFO cursor = {};
  // Nothing to write back when there is no console cursor to read.
  if (!::GetConsoleCursorInfo(output, &cursor))
    return;
  if (!shown)
    InstallEndHandlerOnce();
  cursor.bVisible = shown ? kVisible : kHidden;
  ::SetConsoleCursorInfo(output, &cursor);
}

// A position the console refuses (a text wider than the buffer) leaves the
// cursor where it is.
void Win32ConsoleHost::BeginText(console::ColorAttr colour,
                                 std::optional<std::size_t> centred_length) {
  const HANDLE output = ConsoleOutput();
  CONSOLE_SCREEN_BUFFER_INFO buffer = {};
  restore_.reset();
  if (!::GetConsoleScreenBufferInfo(output, &buffer))
    return;
  if (centred_length) {
    const COORD centre = {console::CenterColumn(buffer.dwSize.X, *centred_length),
                          buffer.dwCursorPosition.Y};
    ::SetConsoleCursorPosition(output, centre);
  }
  if (!colour_)
    return;
  ::SetConsoleTextAttribute(output, colour);
  restore_ = buffer.wAttributes;
}

void Win32ConsoleHost::EndText() {
  if (restore_)
    ::SetConsoleTextAttribute(ConsoleOutput(), *std::exchange(restore_, std::nullopt));
}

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
      console_ ? WriteToConsole(handle_, wide) : WriteBytes(handle_, AnsiBytes(wide), room_giver_);
  if (error != 0)
    held_.clear();  // the rest of the statement is dropped with the failed write
  return error;
}

}  // namespace tallowmere::win32
