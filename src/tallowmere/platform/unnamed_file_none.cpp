#include "tallowmere/platform/unnamed_file_posix.h"

namespace tallowmere::posix {

// No file without a name to be had: each wave is written at its name, one at
// a time.
int OpenUnnamedBeside(const std::string& /*path*/) {
  return -1;
}

bool NameUnnamed(int /*fd*/, const std::string& /*path*/) {
  return false;
}

Fd ReopenUnderName(int /*fd*/, const std::string& /*path*/) {
  return Fd();
}

}  // namespace tallowmere::posix
