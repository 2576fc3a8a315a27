#ifndef TALLOWMERE_PLATFORM_FILE_IDENTITY_POSIX_H_
#define TALLOWMERE_PLATFORM_FILE_IDENTITY_POSIX_H_

#include <sys/stat.h>

#include <cstdint>

#include "tallowmere/system/file_identity.h"

namespace tallowmere::posix {

/// The identity of the file `st` describes: its device and inode numbers.
inline FileIdentity IdentityOf(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

}  // namespace tallowmere::posix

#endif  // TALLOWMERE_PLATFORM_FILE_IDENTITY_POSIX_H_
