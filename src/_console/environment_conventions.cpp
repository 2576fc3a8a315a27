/*
 * Judges environment values passed in, keeping no state.
 */
#include "_console/environment_conventions.h"

#include <string_view>

namespace console {

// Any non-empty value refuses, even "0".
bool ColourRefused(const char* no_color) {
  return no_color != nullptr && *no_color != '\0';
}

// Null must be ruled out before string_view measures the text.
bool TerminalTakesSequences(const char* term) {
  return term != nullptr && *term != '\0' && std::string_view(term) != "dumb";
}

}  // namespace console
