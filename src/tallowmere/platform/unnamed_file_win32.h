#ifndef TALLOWMERE_PLATFORM_UNNAMED_FILE_WIN32_H_
#define TALLOWMERE_PLATFORM_UNNAMED_FILE_WIN32_H_

#include <string>

#include "tallowmere/platform/scoped_handle_win32.h"

namespace tallowmere::win32 {

// Windows has no file without a name. The closest it has is a file under a
// name no wave takes that the system removes when its last handle closes,
// however the process ends (FILE_FLAG_DELETE_ON_CLOSE, given at the create, so
// that no moment exists at which it stands unmarked).

/// Creates a new file for writing under a hidden name of its own in the folder
/// that `path` would be in, removed by the system when the handle closes;
/// invalid where it cannot be made or where an earlier file of this run could
/// not be named (the folder's file system refuses links), so that the run
/// writes one wave at a time from there on.
KernelHandle OpenUnnamedBeside(const std::string& path);

/// What became of NameUnnamed.
enum class Naming {
  kNamed,    // `path` is the file's, beside its hidden name
  kTaken,    // something stands at `path`: nothing changed
  kRefused,  // the file system or the system refuses: nothing changed, and
             // OpenUnnamedBeside makes no more files in this run
};

/// Gives the file `file` from OpenUnnamedBeside the name `path` as a second
/// link, only where nothing stands there, as POSIX's linkat does. The hidden
/// name still goes when the handle closes; `path` stays.
Naming NameUnnamed(const KernelHandle& file, const std::string& path);

/// The folder part of `path` with its separator, or the drive of a
/// drive-relative path ("c:"); empty for a bare name.
std::string FolderPrefixOf(const std::string& path);

}  // namespace tallowmere::win32

#endif  // TALLOWMERE_PLATFORM_UNNAMED_FILE_WIN32_H_
