#ifndef TALLOWMERE_PLATFORM_WAVE_OPEN_WIN32_H_
#define TALLOWMERE_PLATFORM_WAVE_OPEN_WIN32_H_

#include <optional>
#include <string>

#include "tallowmere/platform/file_identity.h"
#include "tallowmere/platform/scoped_handle_win32.h"

namespace tallowmere::win32 {

/// Opens `path` for writing a wave, unshared and emptied; an invalid handle on
/// failure. A reparse point at that name (a symbolic link, a junction) is
/// replaced by a new file and its target never opened; a file there,
/// hard-linked or not, is rewritten in place. Fails without changing anything
/// when anything but a file on a disk stands there (a directory, a pipe, a
/// device) or when the file is `archive`.
KernelHandle OpenWaveForWriting(const std::string& path,
                                const std::optional<FileIdentity>& archive);

}  // namespace tallowmere::win32

#endif  // TALLOWMERE_PLATFORM_WAVE_OPEN_WIN32_H_
