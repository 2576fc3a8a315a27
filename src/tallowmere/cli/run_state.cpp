#include "tallowmere/cli/run_state.h"

#include "tallowmere/cli/command_line.h"

namespace tallowmere {

RunState ParseRunState(const std::vector<std::string>& args, const PathStyle& paths) {
  RunState run;
  run.archive_path = std::string(Trim(args.at(0)));
  if (args.size() >= 2 && !Trim(args[1]).empty())
    run.directory = std::string(Trim(args[1]));
  if (!run.directory) {
    // Taken as it is: neither trimmed, nor tested, nor created.
    if (args.size() > 2)
      run.wave_prefix = std::string(DirectoryPartOf(args[2], paths));
    return run;
  }
  run.wave_prefix = *run.directory;
  // A directory named without its separator gets one, or the waves would land
  // beside it under mangled names.
  if (!EndsAsDirectoryPrefix(run.wave_prefix, paths))
    run.wave_prefix += paths.separator;
  return run;
}

}  // namespace tallowmere
