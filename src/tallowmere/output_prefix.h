#ifndef TALLOWMERE_OUTPUT_PREFIX_H_
#define TALLOWMERE_OUTPUT_PREFIX_H_

#include <optional>
#include <string>
#include <vector>

#include "tallowmere/path_rules.h"

namespace tallowmere {

// Where the waves go, worked out from the arguments after the program's name:
// argument 1 (args[0]) is the archive, argument 2 the output directory,
// argument 3 a path whose directory part stands in for a blank argument 2.

/// The directory the run must find, or else create, before extracting:
/// argument 2 trimmed, as the user named it. Nothing when argument 2 is absent
/// or blank.
std::optional<std::string> OutputDirectory(const std::vector<std::string>& args);

/// What every wave's file name is appended to: argument 2 trimmed, with the
/// style's separator added when it does not end as a directory prefix, so that
/// the waves land inside it. When argument 2 is blank, the directory part of
/// argument 3 taken as it is (nothing without an argument 3); when it is
/// absent, nothing: the current directory.
std::string OutputPrefix(const std::vector<std::string>& args, const PathStyle& paths);

}  // namespace tallowmere

#endif  // TALLOWMERE_OUTPUT_PREFIX_H_
