#ifndef TALLOWMERE_SYSTEM_FILE_IDENTITY_H_
#define TALLOWMERE_SYSTEM_FILE_IDENTITY_H_

#include <cstdint>

namespace tallowmere {

/// Which file an open file is, whatever name reached it: equal identities are
/// the same file. On POSIX the device and inode numbers; on Windows the volume
/// serial number and the file index.
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;

  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

}  // namespace tallowmere

#endif  // TALLOWMERE_SYSTEM_FILE_IDENTITY_H_
