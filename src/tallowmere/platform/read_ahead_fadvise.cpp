#include <fcntl.h>

#include "tallowmere/platform/read_ahead_posix.h"

namespace tallowmere::posix {

// Advice only: a system that declines it reads the archive as before.
void AdviseReadAhead(int fd, std::uint64_t offset, std::uint64_t length) {
  ::posix_fadvise(fd, static_cast<off_t>(offset), static_cast<off_t>(length), POSIX_FADV_WILLNEED);
}

}  // namespace tallowmere::posix
