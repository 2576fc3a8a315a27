#ifndef TALLOWMERE_CLI_OPTIONS_H_
#define TALLOWMERE_CLI_OPTIONS_H_

#include <string>
#include <variant>
#include <vector>

#include "tallowmere/scan/wave_set.h"

namespace tallowmere {

/// What the options in front of the archive ask, and the arguments after them.
struct Options {
  /// --list or -l: show what a run would write, and write nothing.
  bool list = false;
  /// --json: the list as one JSON object per line.
  bool json = false;
  /// --only SET: the waves written (or listed); all without it.
  WaveSet only;
  /// The arguments after the options, read as a run without options reads
  /// its own.
  std::vector<std::string> arguments;
};

/// A command line the options make no sense of; `detail` says why and, where
/// it names one, `value` is the argument at fault.
struct UsageError {
  std::string detail;
  std::string value;
};

/// Takes the options from the front of `args`: --list, -l, --json and
/// --only SET, up to the first other argument or up to "--", which ends them
/// and is dropped. Everything else, an archive named "-x.ras" too, is left to
/// the arguments, so that a command line without options keeps all of them.
/// Option names are compared trimmed, as the arguments are read.
std::variant<Options, UsageError> ReadOptions(const std::vector<std::string>& args);

}  // namespace tallowmere

#endif  // TALLOWMERE_CLI_OPTIONS_H_
