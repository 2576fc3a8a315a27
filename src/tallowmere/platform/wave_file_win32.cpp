#include "tallowmere/platform/wave_file_win32.h"

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "tallowmere/platform/files_win32.h"
#include "tallowmere/platform/scoped_handle_win32.h"
#include "tallowmere/platform/unnamed_file_win32.h"
#include "tallowmere/platform/wide_text_win32.h"

namespace tallowmere::win32 {
namespace {

// FILE_FLAG_OPEN_REPARSE_POINT opens a link itself rather than its target;
// FILE_FLAG_BACKUP_SEMANTICS lets a link to a directory (and a directory) be
// opened at all, so that it can be told apart.
constexpr DWORD kLinkItselfFlags =
    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS;

// Unshared, like every file of the tool. Never CREATE_ALWAYS: the file is
// emptied only once it is known to be one the wave may replace.
HANDLE CreateUnshared(const std::wstring& path, DWORD disposition, DWORD flags) {
  return ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, disposition, flags,
                       nullptr);
}

// The link is the directory entry a wave replaces: it goes, and the wave is
// created afresh where it stood. Whatever takes its place in between makes
// the create fail.
KernelHandle ReplaceLink(const std::wstring& path, DWORD attributes, KernelHandle link) {
  link.Reset();
  const bool removed = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0
                           ? ::RemoveDirectoryW(path.c_str()) != 0
                           : ::DeleteFileW(path.c_str()) != 0;
  if (!removed)
    return KernelHandle();
  return KernelHandle(
      CreateUnshared(path, CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT));
}

bool Empty(const KernelHandle& file) {
  const LARGE_INTEGER start = {};
  return ::SetFilePointerEx(file.get(), start, nullptr, FILE_BEGIN) && ::SetEndOfFile(file.get());
}

// Every check, for a name that exists already.
KernelHandle OpenExisting(const std::wstring& wide_path,
                          const std::optional<FileIdentity>& archive) {
  KernelHandle file(CreateUnshared(wide_path, OPEN_ALWAYS, kLinkItselfFlags));
  if (!file.valid() || ::GetFileType(file.get()) != FILE_TYPE_DISK)
    return KernelHandle();
  BY_HANDLE_FILE_INFORMATION info = {};
  if (!::GetFileInformationByHandle(file.get(), &info))
    return KernelHandle();
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
    file = ReplaceLink(wide_path, info.dwFileAttributes, std::move(file));
  else if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
           (archive && IdentityOf(info) == *archive))
    return KernelHandle();
  if (!file.valid() || !Empty(file))
    return KernelHandle();
  return file;
}

// Opens `path` for writing a wave, unshared and emptied; an invalid handle on
// failure. A reparse point at that name (a symbolic link, a junction) is
// replaced by a new file and its target never opened; a file there,
// hard-linked or not, is rewritten in place. Fails without changing anything
// when anything but a file on a disk stands there (a directory, a pipe, a
// device) or when the file is `archive`.
KernelHandle OpenWaveForWriting(const std::string& path,
                                const std::optional<FileIdentity>& archive) {
  // A name that did not exist gets a new, empty file in one call, which no
  // check could turn down: only a name that exists is looked at. Whatever
  // stands there, the create fails (with one error or another for links and
  // directories), and the checked open decides.
  const std::wstring wide_path = Wide(path);
  KernelHandle file(
      CreateUnshared(wide_path, CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT));
  if (file.valid())
    return file;
  return OpenExisting(wide_path, archive);
}

class Win32WaveFile : public WaveFile {
 public:
  Win32WaveFile(KernelHandle file, std::string folder, bool unnamed)
      : file_(std::move(file)), folder_(std::move(folder)), unnamed_(unnamed) {}

  // A call that moves nothing is a failure, as on a full disk.
  bool WriteAll(std::span<const std::byte> bytes) override {
    return win32::WriteAll(file_.get(), bytes).bytes == bytes.size();
  }

  // The file is unshared, so nobody else can have it open meanwhile; its
  // hidden name goes when the object closes the handle, and the wave's stays.
  bool Name(const std::string& path) override {
    return unnamed_ && NameUnnamed(file_, path) == Naming::kNamed;
  }

  // The counterpart of fstatvfs: what the folder's volume gives this user.
  std::optional<std::uint64_t> RoomLeft() const override {
    ULARGE_INTEGER available = {};
    const std::wstring folder = Wide(folder_);
    if (!::GetDiskFreeSpaceExW(folder.empty() ? nullptr : folder.c_str(), &available, nullptr,
                               nullptr))
      return std::nullopt;
    return available.QuadPart;
  }

 private:
  KernelHandle file_;
  std::string folder_;
  bool unnamed_;
};

}  // namespace

std::unique_ptr<WaveFile> CreateWave(const std::string& path,
                                     const std::optional<FileIdentity>& archive, WaveOpen open) {
  const bool unnamed = open == WaveOpen::kUnnamed;
  // Null for WaveOpen::kUnnamed where the folder refuses the hidden file or
  // has refused to name one: each wave is then written at its turn, at its
  // name, one at a time.
  KernelHandle file = unnamed ? OpenUnnamedBeside(path) : OpenWaveForWriting(path, archive);
  if (!file.valid())
    return nullptr;
  return std::make_unique<Win32WaveFile>(std::move(file), FolderPrefixOf(path), unnamed);
}

}  // namespace tallowmere::win32
