#include "tallowmere/platform/files_win32.h"

#include <windows.h>

#include "tallowmere/platform/archive_win32.h"
#include "tallowmere/platform/scoped_handle_win32.h"
#include "tallowmere/platform/wide_text_win32.h"

namespace tallowmere::win32 {

// The first entry the search finds decides, as the wild cards of the last
// component may match many; its time stamps are never looked at.
bool Win32FileSystem::FileExists(const std::string& path) {
  WIN32_FIND_DATAW entry = {};
  const FindHandle search(::FindFirstFileW(Wide(path).c_str(), &entry));
  return search.valid() && (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool Win32FileSystem::DirectoryExists(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(Wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool Win32FileSystem::MakeDirectory(const std::string& path) {
  return ::CreateDirectoryW(Wide(path).c_str(), nullptr) != 0;
}

Result<std::unique_ptr<Archive>> Win32FileSystem::OpenArchive(const std::string& path) {
  return win32::OpenArchive(path, longest_read_);
}

}  // namespace tallowmere::win32
