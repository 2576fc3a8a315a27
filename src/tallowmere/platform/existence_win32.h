#ifndef TALLOWMERE_PLATFORM_EXISTENCE_WIN32_H_
#define TALLOWMERE_PLATFORM_EXISTENCE_WIN32_H_

#include <string>

namespace tallowmere::win32 {

/// The first entry that a search for `path` (wild cards allowed) finds is not
/// a directory.
bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
/// Creates one directory level; false when it could not be made.
bool MakeDirectory(const std::string& path);

}  // namespace tallowmere::win32

#endif  // TALLOWMERE_PLATFORM_EXISTENCE_WIN32_H_
