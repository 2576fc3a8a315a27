#include "tallowmere/platform/unnamed_file_win32.h"

#include <windows.h>
#include <winternl.h>

#include <atomic>
#include <cstddef>
#include <cstring>
#include <new>
#include <vector>

#include "tallowmere/platform/wide_text_win32.h"

namespace tallowmere::win32 {
namespace {

// The layout NtSetInformationFile takes for FileLinkInformation, which the
// Win32 headers do not declare.
struct LinkInformation {
  BOOLEAN ReplaceIfExists;
  HANDLE RootDirectory;
  ULONG FileNameLength;
  WCHAR FileName[1];
};

constexpr NTSTATUS kNameCollision = static_cast<NTSTATUS>(0xC0000035L);

// A run writes to one folder: once its file system has refused a link, every
// later file would be written for nothing and dropped at its turn.
std::atomic<bool> links_refused{false};
std::atomic<unsigned> next_serial{0};

// The process id keeps two runs in one folder apart, the serial the waves of
// one run; a name left by a machine that stopped is stepped over.
constexpr unsigned kTriesForAFreeName = 16;

// No wave takes it: every wave's name ends in ".wav".
std::wstring HiddenNameIn(const std::string& folder, unsigned serial) {
  return Wide(folder + "~tallowmere-" + std::to_string(::GetCurrentProcessId()) + "-" +
              std::to_string(serial) + ".tmp");
}

// NtSetInformationFile takes the system's own form of a path, not the Win32 one.
std::wstring NtPathOf(const std::string& path) {
  const std::wstring wide = Wide(path);
  const DWORD size = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (size == 0)
    return {};
  std::wstring full(size, L'\0');
  const DWORD length = ::GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size)
    return {};
  full.resize(length);
  if (full.starts_with(L"\\\\?\\"))
    return L"\\??\\" + full.substr(4);
  if (full.starts_with(L"\\\\"))
    return L"\\??\\UNC\\" + full.substr(2);
  return L"\\??\\" + full;
}

// The hidden attribute belongs to the file, not to one of its names: it goes
// before the file gets the wave's name, while a stop still removes it. The
// others stay as the system gave them (the archive bit of a new file).
bool Unhide(const KernelHandle& file) {
  FILE_BASIC_INFO basic = {};
  if (!::GetFileInformationByHandleEx(file.get(), FileBasicInfo, &basic, sizeof basic))
    return false;
  // Times of 0 are left as they are: a time given here would no longer move
  // with the writes still to come.
  basic.CreationTime.QuadPart = 0;
  basic.LastAccessTime.QuadPart = 0;
  basic.LastWriteTime.QuadPart = 0;
  basic.ChangeTime.QuadPart = 0;
  basic.FileAttributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN);
  if (basic.FileAttributes == 0)
    basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  return ::SetFileInformationByHandle(file.get(), FileBasicInfo, &basic, sizeof basic) != 0;
}

}  // namespace

std::string FolderPrefixOf(const std::string& path) {
  const std::size_t separator = path.find_last_of("\\/");
  if (separator != std::string::npos)
    return path.substr(0, separator + 1);
  if (path.size() >= 2 && path[1] == ':')
    return path.substr(0, 2);
  return {};
}

KernelHandle OpenUnnamedBeside(const std::string& path) {
  // Fallback: one wave at a time for the rest of the run.
  if (links_refused.load())
    return KernelHandle();
  const std::string folder = FolderPrefixOf(path);
  for (unsigned tries = 0; tries < kTriesForAFreeName; ++tries) {
    // Marked at the create (CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE), in one
    // call: there is no moment at which it stands unmarked. Unshared, like
    // every file of the tool.
    KernelHandle file(::CreateFileW(HiddenNameIn(folder, next_serial++).c_str(),
                                    GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    if (file.valid())
      return file;
    if (::GetLastError() != ERROR_FILE_EXISTS)
      return KernelHandle();
  }
  return KernelHandle();
}

// Where Windows and POSIX differ: POSIX names an O_TMPFILE file with linkat,
// and the file had no name before. Here the file keeps its hidden name, marked
// for deletion, beside the wave's, until the handle closes; a stop at any
// moment removes the hidden name and leaves the wave's, as the one-at-a-time
// run would have left it. A rename instead would carry the deletion mark to
// the wave's name, and taking the mark back needs FileDispositionInfoEx
// (Windows 10 1809), which Wine 8 does not have (kernelbase gives
// ERROR_INVALID_PARAMETER, ntdll STATUS_NOT_IMPLEMENTED); the link is made by
// the handle, so the name it links is the file written, whatever happens to
// the hidden name meanwhile. The file systems' model ([MS-FSA], closing an
// open) deletes only the link that the marked handle was opened by, and
// refuses a new link only once that one is deleted, which is at the close.
Naming NameUnnamed(const KernelHandle& file, const std::string& path) {
  const std::wstring target = NtPathOf(path);
  if (target.empty() || !Unhide(file)) {
    links_refused = true;
    return Naming::kRefused;
  }
  const std::size_t name_bytes = target.size() * sizeof(WCHAR);
  std::vector<std::byte> buffer(offsetof(LinkInformation, FileName) + name_bytes);
  auto* link = new (buffer.data()) LinkInformation{};
  link->ReplaceIfExists = FALSE;  // fails where anything stands, as linkat does
  link->RootDirectory = nullptr;
  link->FileNameLength = static_cast<ULONG>(name_bytes);
  std::memcpy(link->FileName, target.data(), name_bytes);
  IO_STATUS_BLOCK status = {};
  const NTSTATUS result = ::NtSetInformationFile(
      file.get(), &status, link, static_cast<ULONG>(buffer.size()), FileLinkInformation);
  if (NT_SUCCESS(result))
    return Naming::kNamed;
  if (result == kNameCollision)
    return Naming::kTaken;
  // Fallback: a file system without links (FAT, exFAT), a share that refuses
  // them, a system that does not do this by handle.
  links_refused = true;
  return Naming::kRefused;
}

}  // namespace tallowmere::win32
