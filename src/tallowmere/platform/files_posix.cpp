/*
 * Answers questions about paths with stat and directory scans, and hands archives on to be opened
 * with the read limit set at construction. Nothing is cached, so an answer can be out of date by
 * the time the caller acts on it.
 */
#include "tallowmere/platform/files_posix.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include "tallowmere/platform/archive_posix.h"

namespace tallowmere::posix {
namespace {

class Directory {
 public:
  explicit Directory(const std::string& path) : dir_(::opendir(path.c_str())) {}
  Directory(const Directory&) = delete;
  Directory& operator=(const Directory&) = delete;
  ~Directory() {
    if (dir_ != nullptr)
      ::closedir(dir_);
  }
  DIR* get() const { return dir_; }

 private:
  DIR* dir_;
};

bool IsExistingNonDirectory(const std::string& path) {
  struct stat st = {};
  // stat follows symbolic links: a link to a file counts, a dangling one does not.
  return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// The first entry of the directory, in the directory's own order, that matches
// the wild cards of the last component decides.
bool FirstMatchIsFile(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  // The slash stays with the directory so that the root survives: "/a*" splits into "/" and "a*",
  // "x/a*" into "x/" and "a*".
  const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string pattern = slash == std::string::npos ? path : path.substr(slash + 1);
  // A plain name needs no scan: the stat in FileExists has already settled it.
  if (pattern.find_first_of("*?") == std::string::npos)
    return false;
  const Directory directory(dir);
  if (directory.get() == nullptr)
    return false;
  while (const dirent* entry = ::readdir(directory.get())) {
    if (::fnmatch(pattern.c_str(), entry->d_name, 0) == 0)
      return IsExistingNonDirectory((slash == std::string::npos ? "" : dir) + entry->d_name);
  }
  return false;
}

}  // namespace

bool PosixFileSystem::FileExists(const std::string& path) {
  // The literal name goes first, so a file whose own name holds a '*' is found as itself.
  return IsExistingNonDirectory(path) || FirstMatchIsFile(path);
}

bool PosixFileSystem::DirectoryExists(const std::string& path) {
  struct stat st = {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool PosixFileSystem::MakeDirectory(const std::string& path) {
  // The process's umask narrows 0777. A missing parent or an entry already at `path` gives false
  // too.
  return ::mkdir(path.c_str(), 0777) == 0;
}

Result<std::unique_ptr<Archive>> PosixFileSystem::OpenArchive(const std::string& path) {
  return posix::OpenArchive(path, longest_read_);
}

}  // namespace tallowmere::posix
