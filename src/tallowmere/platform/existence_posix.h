#ifndef TALLOWMERE_PLATFORM_EXISTENCE_POSIX_H_
#define TALLOWMERE_PLATFORM_EXISTENCE_POSIX_H_

#include <string>

namespace tallowmere::posix {

/// An entry that is not a directory exists at `path`, or, where its last
/// component has wild cards, the first entry of the directory that they match
/// is not a directory.
bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
/// Creates one directory level; false when it could not be made.
bool MakeDirectory(const std::string& path);

}  // namespace tallowmere::posix

#endif  // TALLOWMERE_PLATFORM_EXISTENCE_POSIX_H_
