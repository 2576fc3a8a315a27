#ifndef TALLOWMERE_PLATFORM_ARCHIVE_POSIX_H_
#define TALLOWMERE_PLATFORM_ARCHIVE_POSIX_H_

#include <cstddef>
#include <string>

#include "tallowmere/system/file_system.h"
#include "tallowmere/system/thread_starter.h"

namespace tallowmere::posix {

/// Whether a regular file's waves may be copied inside the kernel.
enum class KernelCopy {
  kWhereTheSystemCan,  // where the system has it, to the archive's file system
  kNever,              // always through the window, as where the kernel cannot
};

/// Opens the archive at `path`. A regular file or a block device is read a
/// window of `window_bytes` at a time; a source that can only be read once from
/// start to end (a pipe, a character device, a file whose size the system does
/// not know) is read whole into memory. A thread that reads ahead comes from
/// `threads` (plain threads when none is given).
OpenedArchive OpenArchive(const std::string& path, std::size_t window_bytes,
                          KernelCopy kernel_copy = KernelCopy::kWhereTheSystemCan,
                          ThreadStarter* threads = nullptr);

}  // namespace tallowmere::posix

#endif  // TALLOWMERE_PLATFORM_ARCHIVE_POSIX_H_
