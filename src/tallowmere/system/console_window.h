#ifndef TALLOWMERE_SYSTEM_CONSOLE_WINDOW_H_
#define TALLOWMERE_SYSTEM_CONSOLE_WINDOW_H_

#include <cstdint>

namespace tallowmere {

/// How the process came by the console it runs on, as the system tells it.
struct ConsoleOrigin {
  /// The processes on the console, this one included; 0 without a console.
  std::uint32_t console_processes = 0;
  /// Started by a program of the same system (Explorer, `start`, a shell),
  /// not from outside it: a program started from a Unix shell under Wine has
  /// no parent on the Windows side, and its console is that shell's terminal.
  bool started_by_a_program = false;
  /// Standard input reads the console's keyboard (not a file or a pipe).
  bool input_is_console = false;
};

/// The console window the process runs in, for the end of a run.
class ConsoleWindow {
 public:
  virtual ~ConsoleWindow() = default;
  virtual ConsoleOrigin Origin() = 0;
  /// Waits for one key pressed on the console, taken raw: any key, not a line.
  virtual void WaitForKey() = 0;
};

}  // namespace tallowmere

#endif  // TALLOWMERE_SYSTEM_CONSOLE_WINDOW_H_
