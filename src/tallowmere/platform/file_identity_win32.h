#ifndef TALLOWMERE_PLATFORM_FILE_IDENTITY_WIN32_H_
#define TALLOWMERE_PLATFORM_FILE_IDENTITY_WIN32_H_

#include <windows.h>

#include <cstdint>

#include "tallowmere/system/file_identity.h"

namespace tallowmere::win32 {

/// The identity of the file `info` describes: its volume serial number and
/// its file index.
inline FileIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& info) {
  return {info.dwVolumeSerialNumber, std::uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow};
}

}  // namespace tallowmere::win32

#endif  // TALLOWMERE_PLATFORM_FILE_IDENTITY_WIN32_H_
