#include "tallowmere/platform/executable_path_posix.h"

namespace tallowmere::posix {

// No way to ask this system: the name the tool was started by decides.
std::optional<std::string> ExecutablePathFromSystem() {
  return std::nullopt;
}

}  // namespace tallowmere::posix
