#ifndef TALLOWMERE_PLATFORM_UNNAMED_FILE_POSIX_H_
#define TALLOWMERE_PLATFORM_UNNAMED_FILE_POSIX_H_

#include <sys/types.h>

#include <string>

#include "tallowmere/platform/fd_posix.h"

namespace tallowmere::posix {

/// The mode every wave's file is created with, less the umask: the same
/// whether it starts at its name or without one.
constexpr mode_t kNewFileMode = 0666;

/// Opens a new regular file without a name for writing, in the folder that
/// `path` would be in, with the mode a file created at `path` gets; -1 where
/// the system, the file system or the folder has no such files, or cannot
/// name one later. In unnamed_file_linux.cpp (O_TMPFILE), or
/// unnamed_file_none.cpp where the system has none.
int OpenUnnamedBeside(const std::string& path);

/// Gives the unnamed file `fd` the name `path`, only where nothing stands
/// there; false when it cannot have it.
bool NameUnnamed(int fd, const std::string& path);

/// The file `fd`, named `path` by NameUnnamed, opened again for writing
/// under that name; closed (-1) when something else stands there now or it
/// cannot be opened so.
Fd ReopenUnderName(int fd, const std::string& path);

}  // namespace tallowmere::posix

#endif  // TALLOWMERE_PLATFORM_UNNAMED_FILE_POSIX_H_
