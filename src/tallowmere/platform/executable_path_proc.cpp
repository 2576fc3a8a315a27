#include <limits.h>
#include <unistd.h>

#include <string_view>

#include "tallowmere/platform/executable_path_posix.h"

namespace tallowmere::posix {

std::optional<std::string> ExecutablePathFromSystem() {
  char path[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0)
    return std::nullopt;
  std::string_view link(path, static_cast<std::size_t>(n));
  // The kernel marks a binary that was replaced or removed since it started.
  constexpr std::string_view kDeleted = " (deleted)";
  if (link.ends_with(kDeleted))
    link.remove_suffix(kDeleted.size());
  return std::string(link);
}

}  // namespace tallowmere::posix
