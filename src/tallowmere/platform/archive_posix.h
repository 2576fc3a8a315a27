#ifndef TALLOWMERE_PLATFORM_ARCHIVE_POSIX_H_
#define TALLOWMERE_PLATFORM_ARCHIVE_POSIX_H_

#include <cstddef>
#include <memory>
#include <string>

#include "tallowmere/system/file_system.h"

namespace tallowmere::posix {

/// Whether a regular file's waves may be copied inside the kernel.
enum class KernelCopy {
  kWhereTheSystemCan,  // where the system has it, to the archive's file system
  kNever,              // always through the tool's memory, as where the kernel cannot
};

/// Opens the archive at `path`. A regular file or a block device is read at
/// most `longest_read` at a time; a source that can only be read once from
/// start to end (a pipe, a character device, a file whose size the system does
/// not know) is read whole into memory.
Result<std::unique_ptr<Archive>> OpenArchive(
    const std::string& path, std::size_t longest_read,
    KernelCopy kernel_copy = KernelCopy::kWhereTheSystemCan);

}  // namespace tallowmere::posix

#endif  // TALLOWMERE_PLATFORM_ARCHIVE_POSIX_H_
