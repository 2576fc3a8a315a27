#include "tallowmere/platform/std_output_posix.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tallowmere::posix {

console::OutputKind PosixStdOutput::Open() {
  struct stat st = {};
  if (::fstat(fd_, &st) != 0)
    return console::OutputKind::kUnusable;
  return S_ISCHR(st.st_mode) ? console::OutputKind::kCharacter : console::OutputKind::kOther;
}

std::uint32_t PosixStdOutput::Write(std::string_view bytes) {
  // A short write is carried on, as a Windows write to a file or pipe moves
  // everything it is given.
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return static_cast<std::uint32_t>(errno);
    }
    if (n == 0)
      return static_cast<std::uint32_t>(EIO);
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

}  // namespace tallowmere::posix
