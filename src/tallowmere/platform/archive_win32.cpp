#include "tallowmere/platform/archive_win32.h"

#include <windows.h>

#include <memory>
#include <new>

#include "tallowmere/archive/archive_file.h"
#include "tallowmere/archive/archive_reader.h"
#include "tallowmere/archive/memory_archive.h"
#include "tallowmere/archive/read_whole.h"
#include "tallowmere/platform/files_win32.h"
#include "tallowmere/platform/process_win32.h"
#include "tallowmere/platform/scoped_handle_win32.h"
#include "tallowmere/platform/wave_file_win32.h"
#include "tallowmere/platform/wide_text_win32.h"

namespace tallowmere::win32 {
namespace {

std::optional<FileIdentity> IdentityOfFile(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info = {};
  if (!::GetFileInformationByHandle(file, &info))
    return std::nullopt;
  return IdentityOf(info);
}

// A disk file; every read names its offset, so that the scan and several
// waves' copies can read it at once.
class Win32ArchiveFile : public ArchiveFile {
 public:
  explicit Win32ArchiveFile(KernelHandle file) : file_(std::move(file)) {}

  ArchiveRead ReadAt(std::uint64_t offset, std::span<std::byte> into) override {
    const IoResult read = win32::ReadAt(file_.get(), offset, into);
    return ArchiveReadOf(into.size(), read.bytes, static_cast<int>(read.error));
  }

 private:
  KernelHandle file_;
};

// A pipe or device: read to its end, its size being what it holds, within the
// memory the process may still take.
Result<std::unique_ptr<Archive>> ReadWhole(const KernelHandle& file) {
  Result<std::vector<std::byte>> whole = tallowmere::ReadWhole(
      [&file](std::span<std::byte> into) {
        const IoResult read = ReadAt(file.get(), std::nullopt, into);
        return SourceRead{read.bytes, static_cast<int>(read.error)};
      },
      MemoryBudget());
  if (!whole)
    return std::move(whole.failure());
  return std::unique_ptr<Archive>(std::make_unique<MemoryArchive>(std::move(*whole), CreateWave));
}

}  // namespace

Result<std::unique_ptr<Archive>> OpenArchive(const std::string& path, std::size_t longest_read) {
  // Read start to end: the system reads further ahead of the reads than it
  // would for a file read here and there.
  KernelHandle file(::CreateFileW(Wide(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file.valid())
    return FailureMet(FailureKind::kCannotOpen, path, static_cast<int>(::GetLastError()));
  if (::GetFileType(file.get()) != FILE_TYPE_DISK)
    return ReadWhole(file);
  LARGE_INTEGER size = {};
  if (!::GetFileSizeEx(file.get(), &size) || size.QuadPart < 0)
    return FailureMet(FailureKind::kReadFailed, path, static_cast<int>(::GetLastError()));
  const std::optional<FileIdentity> identity = IdentityOfFile(file.get());
  try {
    const auto bytes = static_cast<std::uint64_t>(size.QuadPart);
    return std::unique_ptr<Archive>(
        std::make_unique<ArchiveReader>(std::make_unique<Win32ArchiveFile>(std::move(file)), bytes,
                                        identity, longest_read, win32::CreateWave));
  } catch (const std::bad_alloc&) {
    return FailureMet(FailureKind::kOutOfMemory);
  }
}

}  // namespace tallowmere::win32
