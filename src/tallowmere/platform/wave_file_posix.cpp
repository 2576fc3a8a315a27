#include "tallowmere/platform/wave_file_posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "tallowmere/platform/fd_posix.h"
#include "tallowmere/platform/files_posix.h"
#include "tallowmere/platform/unnamed_file_posix.h"

namespace tallowmere::posix {
namespace {

// Never O_TRUNC: the file is emptied only once it is known to be one the wave
// may replace. O_NONBLOCK keeps a FIFO without a reader (or a device that
// waits for a carrier) from holding the tool up: such an open fails or returns
// at once, and the type check below turns the file down.
constexpr int kOpenFlags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

// O_NOFOLLOW fails with ELOOP on a symbolic link as the last component,
// dangling or not. The link is the directory entry a wave replaces: it goes,
// and the wave is created afresh where it stood. Whatever takes its place in
// between (another link, a file) makes the exclusive create fail.
int OpenReplacingLink(const std::string& path) {
  const int fd = ::open(path.c_str(), kOpenFlags, kNewFileMode);
  if (fd >= 0 || errno != ELOOP)
    return fd;
  if (::unlink(path.c_str()) != 0)
    return -1;
  return ::open(path.c_str(), kOpenFlags | O_EXCL, kNewFileMode);
}

bool IsWritableWave(const struct stat& st, const std::optional<FileIdentity>& archive) {
  return S_ISREG(st.st_mode) && (!archive || IdentityOf(st) != *archive);
}

// A file that is empty already is left as it is: truncating it costs a journal
// transaction on some file systems, and a new wave file is always empty.
bool Empty(int fd, const struct stat& st) {
  return st.st_size == 0 || ::ftruncate(fd, 0) == 0;
}

bool MakeBlocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  return flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

// A name that did not exist gets a new, empty regular file in one call, which
// no check below could turn down: only a name that exists is looked at.
constexpr int kCreateNewFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;

// Every check, for a name that exists already.
int OpenExisting(const std::string& path, const std::optional<FileIdentity>& archive) {
  // Closed unless every check passes and it is handed on.
  Fd fd(OpenReplacingLink(path));
  struct stat st = {};
  if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !IsWritableWave(st, archive) ||
      !MakeBlocking(fd.get()) || !Empty(fd.get(), st))
    return -1;
  return fd.release();
}

// Opens `path` for writing a wave, emptied, as a descriptor the caller owns;
// -1 on failure. A symbolic link at that name is replaced by a new file and
// its target never opened; a regular file there, hard-linked or not, is
// rewritten in place. Fails at once, without waiting and without changing
// anything, when anything but a regular file stands there (a FIFO, a device,
// a socket, a directory) or when the file is `archive`.
int OpenWaveForWriting(const std::string& path, const std::optional<FileIdentity>& archive) {
  const int fd = ::open(path.c_str(), kCreateNewFlags, kNewFileMode);
  if (fd >= 0 || errno != EEXIST)
    return fd;
  return OpenExisting(path, archive);
}

}  // namespace

bool PosixWaveFile::WriteAll(std::span<const std::byte> bytes) {
  return posix::WriteAll(fd_.get(), bytes) == 0;
}

bool PosixWaveFile::Name(const std::string& path) {
  if (!unnamed_ || !NameUnnamed(fd_.get(), path))
    return false;
  path_ = path;
  return true;
}

// The file's own descriptor still stands for its name from before it had
// one (a close of it is seen under that name, #INODE on Linux): it is closed
// first, so that the last close, the one a watcher acts on, is under the
// wave's name.
void PosixWaveFile::CloseUnderName() {
  if (path_.empty())
    return;
  Fd named = ReopenUnderName(fd_.get(), path_);
  fd_.Close();
}

// Near the end the system allocates each write as it comes, and waves written
// at once would lay their blocks out otherwise than one at a time does: that
// room is not counted.
std::optional<std::uint64_t> PosixWaveFile::RoomLeft() const {
  return RoomBeforeAllocatingAsWritten(fd_.get());
}

std::unique_ptr<WaveFile> CreateWave(const std::string& path,
                                     const std::optional<FileIdentity>& archive, WaveOpen open) {
  const bool unnamed = open == WaveOpen::kUnnamed;
  Fd fd(unnamed ? OpenUnnamedBeside(path) : OpenWaveForWriting(path, archive));
  if (!fd.valid())
    return nullptr;
  return std::make_unique<PosixWaveFile>(std::move(fd), unnamed);
}

}  // namespace tallowmere::posix
