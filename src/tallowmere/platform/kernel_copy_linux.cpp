#include <errno.h>
#include <unistd.h>

#include <algorithm>
#include <limits>

#include "tallowmere/platform/kernel_copy_posix.h"

namespace tallowmere::posix {
namespace {

// Errors by which the kernel declines to copy between these two files at all
// (other file systems, a file system without the means, a device).
bool IsRefusal(int error) {
  return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP ||
         error == EBADF;
}

bool IsDestinationFull(int error) {
  return error == ENOSPC || error == EFBIG || error == EDQUOT;
}

// 0 bytes with no error: the source ended early, or a file system that
// copies nothing this way; the copy by hand finds out which.
FailureKind StopOf(ssize_t n, int error) {
  return n == 0                     ? FailureKind::kCutShort
         : IsRefusal(error)         ? FailureKind::kDeclined
         : IsDestinationFull(error) ? FailureKind::kWriteFailed
                                    : FailureKind::kReadFailed;
}

}  // namespace

CopiedInSystem CopyInKernel(int from, std::uint64_t offset, int to, std::uint64_t length) {
  CopiedInSystem result;
  auto at = static_cast<off_t>(offset);
  while (result.bytes < length) {
    const std::uint64_t step =
        std::min<std::uint64_t>(length - result.bytes, std::numeric_limits<ssize_t>::max() / 2);
    const ssize_t n = ::copy_file_range(from, &at, to, nullptr, step, 0);
    if (n > 0) {
      result.bytes += static_cast<std::uint64_t>(n);
      continue;
    }
    const int error = n < 0 ? errno : 0;
    if (error == EINTR)
      continue;
    result.stop = FailureMet(StopOf(n, error), {}, error);
    return result;
  }
  return result;
}

}  // namespace tallowmere::posix
