#ifndef TALLOWMERE_PLATFORM_ARCHIVE_WIN32_H_
#define TALLOWMERE_PLATFORM_ARCHIVE_WIN32_H_

#include <cstddef>
#include <string>

#include "tallowmere/system/file_system.h"

namespace tallowmere::win32 {

/// Opens the archive at `path` for reading, unshared. A disk file is read at
/// most `longest_read` at a time; any other source (a pipe, a device) is
/// read whole into memory.
Result<std::unique_ptr<Archive>> OpenArchive(const std::string& path, std::size_t longest_read);

}  // namespace tallowmere::win32

#endif  // TALLOWMERE_PLATFORM_ARCHIVE_WIN32_H_
