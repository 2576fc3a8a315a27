#ifndef TALLOWMERE_PLATFORM_FILES_POSIX_H_
#define TALLOWMERE_PLATFORM_FILES_POSIX_H_

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "tallowmere/system/file_identity.h"
#include "tallowmere/system/file_system.h"

namespace tallowmere::posix {

/// The file system of a POSIX system: names as bytes, '/' between folders.
class PosixFileSystem : public FileSystem {
 public:
  /// Archives are read at most `longest_read` bytes at a time.
  explicit PosixFileSystem(std::size_t longest_read) : longest_read_(longest_read) {}

  /// An entry that is not a directory exists at `path`, or, where its last
  /// component has wild cards, the first entry of the directory that they
  /// match is not a directory.
  bool FileExists(const std::string& path) override;
  bool DirectoryExists(const std::string& path) override;
  bool MakeDirectory(const std::string& path) override;
  Result<std::unique_ptr<Archive>> OpenArchive(const std::string& path) override;

 private:
  std::size_t longest_read_;
};

/// The identity of the file `st` describes: its device and inode numbers.
inline FileIdentity IdentityOf(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

/// True when the open file `fd` lies on a file system that makes its contents
/// up as they are read (the kernel's proc, sysfs and their kin): the size it
/// states is no promise, so it must be read to its end. False where the system
/// cannot tell. In queries_linux.cpp, or queries_none.cpp where no call names
/// a file system's kind.
bool ContentsMadeUpWhenRead(int fd);

/// Tells the system that the open file `fd` is read mostly in order, so that
/// its read-ahead goes further than for a file read here and there. Nothing
/// where the system has no such advice. In queries_linux.cpp, or
/// queries_none.cpp.
void AdviseReadInOrder(int fd);

/// Whether most of the `size` bytes of the open file `fd` are in the page
/// cache now, from a sample of its pages; asking reads nothing. Nothing where
/// the system cannot tell. In queries_linux.cpp, or queries_none.cpp.
std::optional<bool> MostlyInPageCache(int fd, std::uint64_t size);

/// The bytes that writes may still take on the file system of the open file
/// `fd` before it nears its end, where it allocates each write as it comes
/// instead of at write-back: there, files written at once interleave their
/// blocks, and a file's map of its pieces may take a block more than it takes
/// written alone. Where the system cannot tell how it allocates, all of the
/// room it gives the process; nothing where it cannot tell that either. In
/// queries_linux.cpp, or queries_none.cpp.
std::optional<std::uint64_t> RoomBeforeAllocatingAsWritten(int fd);

}  // namespace tallowmere::posix

#endif  // TALLOWMERE_PLATFORM_FILES_POSIX_H_
