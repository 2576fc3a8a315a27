#include "tallowmere/cli/window_hold.h"

#include "tallowmere/text/texts.h"

namespace tallowmere {

// A process alone on a console it did not inherit: the console, and its
// window, go when the process does. Under Wine a program started from a Unix
// shell is also alone on its console, but that console is the shell's
// terminal, which stays: it has no parent on the Windows side.
bool WindowClosesWithProcess(const ConsoleOrigin& origin) {
  return origin.console_processes == 1 && origin.started_by_a_program && origin.input_is_console;
}

void HoldWindowForKey(ConsoleWindow& window, console::StdOut& out) {
  if (!WindowClosesWithProcess(window.Origin()))
    return;
  // Unchecked: the run has ended, with its status, and a prompt nobody can
  // read is no reason to wait.
  out.WriteLineUnchecked(texts::kPressAnyKey);
  if (out.CloseUnchecked() == 0)
    window.WaitForKey();
}

}  // namespace tallowmere
