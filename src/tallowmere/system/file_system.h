#ifndef TALLOWMERE_SYSTEM_FILE_SYSTEM_H_
#define TALLOWMERE_SYSTEM_FILE_SYSTEM_H_

#include <memory>
#include <string>

#include "tallowmere/system/archive.h"
#include "tallowmere/system/failure.h"

namespace tallowmere {

/// What the run needs of the file system.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  /// An existing entry that is not a directory matches `path` (wild cards in
  /// its last component allowed; the first matching entry decides).
  virtual bool FileExists(const std::string& path) = 0;
  virtual bool DirectoryExists(const std::string& path) = 0;
  /// Creates one directory level; false when it could not be made.
  virtual bool MakeDirectory(const std::string& path) = 0;

  /// Opens `path` itself (no wild cards) for reading, unshared. The archive
  /// creates the files of its waves. Fails with kCannotOpen (no such file any
  /// more, no access, held by another program), or, for a source that must be
  /// held whole, kOutOfMemory or kReadFailed.
  virtual Result<std::unique_ptr<Archive>> OpenArchive(const std::string& path) = 0;
};

}  // namespace tallowmere

#endif  // TALLOWMERE_SYSTEM_FILE_SYSTEM_H_
