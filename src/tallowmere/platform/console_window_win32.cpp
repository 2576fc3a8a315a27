#include "tallowmere/platform/console_window_win32.h"

#include <windows.h>
// After <windows.h>, which it needs.
#include <tlhelp32.h>

#include "tallowmere/platform/scoped_handle_win32.h"

namespace tallowmere::win32 {
namespace {

// Windows names a parent for every process it starts; Wine names none for a
// program started from a Unix shell.
bool HasParentProcess() {
  const KernelHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot.valid())
    return false;
  const DWORD self = ::GetCurrentProcessId();
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof entry;
  for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more;
       more = ::Process32NextW(snapshot.get(), &entry)) {
    if (entry.th32ProcessID == self)
      return entry.th32ParentProcessID != 0;
  }
  return false;
}

bool IsConsoleInput(HANDLE input) {
  DWORD mode = 0;
  return ::GetConsoleMode(input, &mode) != 0;
}

// Shift, Ctrl, Alt and the locks on their own are no answer: Alt+Tab to
// another window must not close this one.
bool IsModifierKey(WORD key) {
  switch (key) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_LWIN:
    case VK_RWIN:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
      return true;
    default:
      return false;
  }
}

}  // namespace

ConsoleOrigin Win32ConsoleWindow::Origin() {
  // A list too short for every process still tells how many there are.
  DWORD first = 0;
  return {.console_processes = ::GetConsoleProcessList(&first, 1),
          .started_by_a_program = HasParentProcess(),
          .input_is_console = IsConsoleInput(::GetStdHandle(STD_INPUT_HANDLE))};
}

void Win32ConsoleWindow::WaitForKey() {
  const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  if (!::GetConsoleMode(input, &mode))
    return;
  ::SetConsoleMode(input, 0);
  ::FlushConsoleInputBuffer(input);
  for (;;) {
    INPUT_RECORD record = {};
    DWORD read = 0;
    // A console that can no longer be read has no key to wait for.
    if (!::ReadConsoleInputW(input, &record, 1, &read) || read == 0)
      break;
    const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
    if (record.EventType == KEY_EVENT && key.bKeyDown && !IsModifierKey(key.wVirtualKeyCode))
      break;
  }
  ::SetConsoleMode(input, mode);
}

}  // namespace tallowmere::win32
