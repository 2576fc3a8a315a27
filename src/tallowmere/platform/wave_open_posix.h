#ifndef TALLOWMERE_PLATFORM_WAVE_OPEN_POSIX_H_
#define TALLOWMERE_PLATFORM_WAVE_OPEN_POSIX_H_

#include <optional>
#include <string>

#include "tallowmere/platform/file_identity.h"

namespace tallowmere::posix {

/// Opens `path` for writing a wave, emptied, as a descriptor the caller owns;
/// -1 on failure. A symbolic link at that name is replaced by a new file and
/// its target never opened; a regular file there, hard-linked or not, is
/// rewritten in place. Fails at once, without waiting and without changing
/// anything, when anything but a regular file stands there (a FIFO, a device,
/// a socket, a directory) or when the file is `archive`.
int OpenWaveForWriting(const std::string& path, const std::optional<FileIdentity>& archive);

}  // namespace tallowmere::posix

#endif  // TALLOWMERE_PLATFORM_WAVE_OPEN_POSIX_H_
