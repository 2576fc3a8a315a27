#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tallowmere/platform/unnamed_file_posix.h"

namespace tallowmere::posix {
namespace {

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos)
    return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Linking a descriptor's file by its /proc name needs no privilege, where
// linking it by the descriptor itself (AT_EMPTY_PATH) does.
std::string ProcNameOf(int fd) {
  return "/proc/self/fd/" + std::to_string(fd);
}

}  // namespace

int OpenUnnamedBeside(const std::string& path) {
  // Without /proc a file without a name could never be named. Asked once: a
  // process keeps the /proc it started with.
  static const bool proc_names_files = ::access("/proc/self/fd", X_OK) == 0;
  if (!proc_names_files)
    return -1;
  return ::open(FolderOf(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, kNewFileMode);
}

bool NameUnnamed(int fd, const std::string& path) {
  return ::linkat(AT_FDCWD, ProcNameOf(fd).c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// The name is looked at without opening what stands there (O_PATH: a FIFO or
// a device put there meanwhile is never opened), and only the file found
// there, once it is known to be `fd`'s, is opened for writing, through its
// /proc name, which keeps the name it was found by.
Fd ReopenUnderName(int fd, const std::string& path) {
  const Fd found(::open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  struct stat at_name = {};
  struct stat written = {};
  if (!found.valid() || ::fstat(found.get(), &at_name) != 0 || ::fstat(fd, &written) != 0 ||
      at_name.st_dev != written.st_dev || at_name.st_ino != written.st_ino)
    return Fd();
  return Fd(::open(ProcNameOf(found.get()).c_str(), O_WRONLY | O_CLOEXEC));
}

}  // namespace tallowmere::posix
