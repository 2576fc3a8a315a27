#ifndef TALLOWMERE_PLATFORM_CONSOLE_WINDOW_WIN32_H_
#define TALLOWMERE_PLATFORM_CONSOLE_WINDOW_WIN32_H_

#include "tallowmere/system/console_window.h"

namespace tallowmere::win32 {

/// The console the process runs on: who shares it, who started the process,
/// and its keyboard on standard input.
class Win32ConsoleWindow : public ConsoleWindow {
 public:
  ConsoleOrigin Origin() override;
  /// Any key pressed on the console, read raw (no line, no echo, Ctrl+C a key
  /// like the others); keys typed before the call do not count.
  void WaitForKey() override;
};

}  // namespace tallowmere::win32

#endif  // TALLOWMERE_PLATFORM_CONSOLE_WINDOW_WIN32_H_
