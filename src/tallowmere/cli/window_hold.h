#ifndef TALLOWMERE_CLI_WINDOW_HOLD_H_
#define TALLOWMERE_CLI_WINDOW_HOLD_H_

#include "_console/std_out.h"
#include "tallowmere/system/console_window.h"

namespace tallowmere {

/// True when the console window closes with the process and nobody would see
/// what the run printed: the console was made for this process alone (a double
/// click on the tool, an archive dropped on it) and its keyboard is standard
/// input. Never from a shell, a batch file, or with input redirected.
bool WindowClosesWithProcess(const ConsoleOrigin& origin);

/// Ends a run whose window closes with the process: one more line, the
/// prompt, then a key. Elsewhere does nothing. A prompt that cannot be written
/// waits for no key; neither changes the run's exit status.
void HoldWindowForKey(ConsoleWindow& window, console::StdOut& out);

}  // namespace tallowmere

#endif  // TALLOWMERE_CLI_WINDOW_HOLD_H_
