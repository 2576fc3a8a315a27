#ifndef TALLOWMERE_CLI_RUN_STATE_H_
#define TALLOWMERE_CLI_RUN_STATE_H_

#include <optional>
#include <string>
#include <vector>

#include "tallowmere/cli/path_rules.h"

namespace tallowmere {

/// What a run that extracts needs from its arguments, read once and then only
/// read: argument 1 (args[0]) is the archive, argument 2 the output directory,
/// argument 3 a path whose directory part stands in for a blank argument 2.
struct RunState {
  /// Argument 1 trimmed.
  std::string archive_path;
  /// The directory the run must find, or else create, before extracting:
  /// argument 2 trimmed, as the user named it. Nothing when argument 2 is
  /// absent or blank.
  std::optional<std::string> directory;
  /// What every wave's file name is appended to: the directory with the
  /// style's separator added when it does not end as a directory prefix, so
  /// that the waves land inside it. When argument 2 is blank, the directory
  /// part of argument 3 taken as it is (nothing without an argument 3); when
  /// it is absent, nothing: the current directory.
  std::string wave_prefix;
};

/// The run's values from `args`, which hold at least the archive's argument.
RunState ParseRunState(const std::vector<std::string>& args, const PathStyle& paths);

}  // namespace tallowmere

#endif  // TALLOWMERE_CLI_RUN_STATE_H_
