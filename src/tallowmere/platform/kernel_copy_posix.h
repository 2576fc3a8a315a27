#ifndef TALLOWMERE_PLATFORM_KERNEL_COPY_POSIX_H_
#define TALLOWMERE_PLATFORM_KERNEL_COPY_POSIX_H_

#include <cstdint>
#include <optional>

#include "tallowmere/archive/archive_file.h"

namespace tallowmere::posix {

/// Copies `length` bytes of `from` at `offset` to `to` at its file position,
/// file to file inside the kernel, so that the bytes never cross into the
/// tool's memory. Where it stops short: kDeclined when the system cannot copy
/// between these files at all, kWriteFailed when the destination is full or
/// at its size limit, and for any other stop the failure it seems to be, which
/// copying on by hand confirms or not. Built only where the system has such a
/// call; elsewhere it declines at once.
CopiedInSystem CopyInKernel(int from, std::uint64_t offset, int to, std::uint64_t length);

/// Bytes that can be written now before the system starts writing its pages
/// not yet on the disk back to it (its background threshold, less what is
/// waiting already); nothing where the system cannot tell. From
/// queries_linux.cpp, or queries_none.cpp where nothing tells.
std::optional<std::uint64_t> RoomBeforeWriteBack();

}  // namespace tallowmere::posix

#endif  // TALLOWMERE_PLATFORM_KERNEL_COPY_POSIX_H_
