/*
 * Turns console requests into Win32 calls; those on the cursor, buffer and colours go to whatever
 * standard output handle is current. The two queries return false and leave the caller's structure
 * untouched when the call fails, while the cursor and colour setters drop failures. Hiding the
 * cursor also registers a process-wide control handler, which reads the console afresh instead of
 * sharing state with the host.
 */
#include "tallowmere/platform/console_host_win32.h"

#include <windows.h>

#include <string>

#include "tallowmere/platform/wide_text_win32.h"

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
    // Read first, because the set call writes size and visibility together and the size must
    // survive.
    if (::GetConsoleCursorInfo(output, &cursor)) {
      cursor.bVisible = kVisible;
      ::SetConsoleCursorInfo(output, &cursor);
    }
  }
  // FALSE passes the event on; TRUE would swallow Ctrl+C and keep the process running.
  return FALSE;
}

void InstallEndHandlerOnce() {
  // The static initialiser runs on the first call alone, so repeated hiding does not stack
  // handlers; a failed registration is not retried.
  static const bool installed = ::SetConsoleCtrlHandler(ShowCursorBeforeEnd, TRUE) != 0;
  static_cast<void>(installed);
}

}  // namespace

void Win32ConsoleHost::Allocate() {
  ::AllocConsole();
}

void Win32ConsoleHost::Release() {
  ::FreeConsole();
}

void Win32ConsoleHost::SetTitle(std::string_view title) {
  ::SetConsoleTitleW(Wide(title).c_str());
}

bool Win32ConsoleHost::GetCursorInfo(console::CursorInfo* info) {
  CONSOLE_CURSOR_INFO cursor = {};
  if (!::GetConsoleCursorInfo(ConsoleOutput(), &cursor))
    return false;
  info->size = cursor.dwSize;
  info->visible = cursor.bVisible != 0;
  return true;
}

void Win32ConsoleHost::SetCursorInfo(const console::CursorInfo& info) {
  // Registered before the cursor disappears, so an interrupt in between still finds the handler.
  if (!info.visible)
    InstallEndHandlerOnce();
  CONSOLE_CURSOR_INFO cursor = {};
  // The console accepts sizes from 1 to 100 (percent of the cell) and refuses the whole request
  // otherwise, visibility included.
  cursor.dwSize = info.size;
  cursor.bVisible = info.visible ? kVisible : kHidden;
  ::SetConsoleCursorInfo(ConsoleOutput(), &cursor);
}

bool Win32ConsoleHost::GetScreenBufferInfo(console::ScreenBufferInfo* info) {
  CONSOLE_SCREEN_BUFFER_INFO buffer = {};
  if (!::GetConsoleScreenBufferInfo(ConsoleOutput(), &buffer))
    return false;
  // Width of the whole buffer in cells, which can exceed the visible window.
  info->width = buffer.dwSize.X;
  info->cursor_row = buffer.dwCursorPosition.Y;
  info->attributes = buffer.wAttributes;
  return true;
}

bool Win32ConsoleHost::SetCursorPosition(std::int16_t column, std::int16_t row) {
  return ::SetConsoleCursorPosition(ConsoleOutput(), COORD{column, row}) != 0;
}

void Win32ConsoleHost::SetTextAttribute(console::ColorAttr attr) {
  ::SetConsoleTextAttribute(ConsoleOutput(), attr);
}

}  // namespace tallowmere::win32
