#ifndef TALLOWMERE_SYSTEM_RAW_COMMAND_LINE_H_
#define TALLOWMERE_SYSTEM_RAW_COMMAND_LINE_H_

#include <optional>
#include <string>
#include <vector>

namespace tallowmere {

/// The command line as the system hands it over, before the tool's rules make
/// arguments of it.
struct RawCommandLine {
  /// The words after the program's name, as a shell split them (POSIX).
  std::vector<std::string> words;
  /// The whole line, the program's name included, that the tool splits itself
  /// (Windows, whose C runtime treats a backslash before a quote its own way).
  std::optional<std::string> unsplit;
};

}  // namespace tallowmere

#endif  // TALLOWMERE_SYSTEM_RAW_COMMAND_LINE_H_
