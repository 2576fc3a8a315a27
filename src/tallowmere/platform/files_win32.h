#ifndef TALLOWMERE_PLATFORM_FILES_WIN32_H_
#define TALLOWMERE_PLATFORM_FILES_WIN32_H_

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "tallowmere/system/file_identity.h"
#include "tallowmere/system/file_system.h"

namespace tallowmere::win32 {

/// The file system of Windows, through the wide (UTF-16) calls.
class Win32FileSystem : public FileSystem {
 public:
  /// Archives on a disk are read at most `longest_read` bytes at a time.
  explicit Win32FileSystem(std::size_t longest_read) : longest_read_(longest_read) {}

  /// The first entry that a search for `path` (wild cards allowed) finds is
  /// not a directory.
  bool FileExists(const std::string& path) override;
  bool DirectoryExists(const std::string& path) override;
  bool MakeDirectory(const std::string& path) override;
  Result<std::unique_ptr<Archive>> OpenArchive(const std::string& path) override;

 private:
  std::size_t longest_read_;
};

/// The identity of the file `info` describes: its volume serial number and
/// its file index.
inline FileIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& info) {
  return {info.dwVolumeSerialNumber, std::uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow};
}

}  // namespace tallowmere::win32

#endif  // TALLOWMERE_PLATFORM_FILES_WIN32_H_
