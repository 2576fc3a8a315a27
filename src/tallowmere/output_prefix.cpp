#include "tallowmere/output_prefix.h"

#include "tallowmere/command_line.h"

namespace tallowmere {

std::optional<std::string> OutputDirectory(const std::vector<std::string>& args) {
  if (args.size() < 2 || Trim(args[1]).empty())
    return std::nullopt;
  return std::string(Trim(args[1]));
}

std::string OutputPrefix(const std::vector<std::string>& args, const PathStyle& paths) {
  std::optional<std::string> directory = OutputDirectory(args);
  if (!directory) {
    // Taken as it is: neither trimmed, nor tested, nor created.
    return args.size() > 2 ? std::string(DirectoryPartOf(args[2], paths)) : std::string();
  }
  // A directory named without its separator gets one, or the waves would land
  // beside it under mangled names.
  if (!EndsAsDirectoryPrefix(*directory, paths))
    *directory += paths.separator;
  return *directory;
}

}  // namespace tallowmere
