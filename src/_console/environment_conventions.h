#ifndef TALLOWMERE_CONSOLE_ENVIRONMENT_CONVENTIONS_H_
#define TALLOWMERE_CONSOLE_ENVIRONMENT_CONVENTIONS_H_

namespace console {

// What users of console tools say through their environment. Each takes the
// variable's value as the system gives it: null when it is not set.

/// NO_COLOR set and not empty (no-color.org): text keeps the colours in effect.
bool ColourRefused(const char* no_color);

/// TERM unset, empty or "dumb": the terminal takes no escape sequence at all.
bool TerminalTakesSequences(const char* term);

}  // namespace console

#endif  // TALLOWMERE_CONSOLE_ENVIRONMENT_CONVENTIONS_H_
