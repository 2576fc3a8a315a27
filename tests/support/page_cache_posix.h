#ifndef TALLOWMERE_TESTS_SUPPORT_PAGE_CACHE_POSIX_H_
#define TALLOWMERE_TESTS_SUPPORT_PAGE_CACHE_POSIX_H_

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

namespace test_support {

/// Puts the file at `path` on disk only, as a game's installed archive is:
/// written back, then dropped from the page cache. False where that cannot be
/// done (the file system keeps its files in memory, as tmpfs does, or the
/// system has no such advice).
inline bool DropFromPageCache(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return false;
  bool dropped = ::fsync(fd) == 0;
#ifdef POSIX_FADV_DONTNEED
  dropped = dropped && ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0;
#else
  dropped = false;
#endif
  ::close(fd);
  return dropped;
}

}  // namespace test_support

#endif  // TALLOWMERE_TESTS_SUPPORT_PAGE_CACHE_POSIX_H_
