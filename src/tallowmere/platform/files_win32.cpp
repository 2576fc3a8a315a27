#include "tallowmere/platform/files_win32.h"

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <limits>

#include "tallowmere/platform/file_identity_win32.h"
#include "tallowmere/platform/scoped_handle_win32.h"
#include "tallowmere/platform/wave_open_win32.h"

namespace tallowmere::win32 {
namespace {

static_assert(sizeof(std::size_t) == sizeof(std::uint64_t),
              "a whole archive is addressed with 64-bit sizes");

// One ReadFile or WriteFile moves at most a DWORD's worth; page-sized steps
// below 4 GiB keep each call on whole pages.
constexpr DWORD kLargestMove = 0xFFFFF000;

// Moves everything through `transfer`, one call per step, until done or until
// a call fails or moves nothing.
template <typename Transfer>
bool MoveAll(std::size_t total, Transfer transfer) {
  std::size_t done = 0;
  while (done < total) {
    const DWORD step = static_cast<DWORD>(std::min<std::size_t>(total - done, kLargestMove));
    DWORD moved = 0;
    if (!transfer(done, step, &moved) || moved == 0)
      return false;
    done += moved;
  }
  return true;
}

HANDLE CreateUnshared(const std::string& path, DWORD access, DWORD disposition) {
  return ::CreateFileA(path.c_str(), access, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

class Win32ArchiveFile : public ArchiveFile {
 public:
  explicit Win32ArchiveFile(KernelHandle file) : file_(std::move(file)) {}

  std::optional<std::uint64_t> Size() override {
    LARGE_INTEGER size = {};
    if (!::GetFileSizeEx(file_.get(), &size) || size.QuadPart < 0)
      return std::nullopt;
    return static_cast<std::uint64_t>(size.QuadPart);
  }

  bool ReadAll(std::span<std::byte> into) override {
    return MoveAll(into.size(), [&](std::size_t at, DWORD count, DWORD* moved) {
      return ::ReadFile(file_.get(), into.data() + at, count, moved, nullptr) != 0;
    });
  }

  std::optional<FileIdentity> Identity() override {
    BY_HANDLE_FILE_INFORMATION info = {};
    if (!::GetFileInformationByHandle(file_.get(), &info))
      return std::nullopt;
    return IdentityOf(info);
  }

 private:
  KernelHandle file_;
};

class Win32WaveFile : public WaveFile {
 public:
  explicit Win32WaveFile(KernelHandle file) : file_(std::move(file)) {}

  bool WriteAll(std::span<const std::byte> bytes) override {
    return MoveAll(bytes.size(), [&](std::size_t at, DWORD count, DWORD* moved) {
      return ::WriteFile(file_.get(), bytes.data() + at, count, moved, nullptr) != 0;
    });
  }

 private:
  KernelHandle file_;
};

void ReleaseVirtualMemory(std::byte* data, std::size_t /*size*/) {
  ::VirtualFree(data, 0, MEM_RELEASE);
}

}  // namespace

// The first entry the search finds decides, as the wild cards of the last
// component may match many; its time stamps are never looked at.
bool FileExists(const std::string& path) {
  WIN32_FIND_DATAA entry = {};
  const FindHandle search(::FindFirstFileA(path.c_str(), &entry));
  return search.valid() && (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool DirectoryExists(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool MakeDirectory(const std::string& path) {
  return ::CreateDirectoryA(path.c_str(), nullptr) != 0;
}

std::unique_ptr<ArchiveFile> OpenArchive(const std::string& path) {
  KernelHandle file(CreateUnshared(path, GENERIC_READ, OPEN_EXISTING));
  if (!file.valid())
    return nullptr;
  return std::make_unique<Win32ArchiveFile>(std::move(file));
}

std::optional<ArchiveBuffer> AllocateArchive(std::uint64_t size) {
  // An empty archive needs no memory, and VirtualAlloc refuses a size of 0.
  if (size == 0)
    return ArchiveBuffer();
  void* memory = ::VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (memory == nullptr)
    return std::nullopt;
  return ArchiveBuffer(static_cast<std::byte*>(memory), size, ReleaseVirtualMemory);
}

std::unique_ptr<WaveFile> CreateWave(const std::string& path,
                                     const std::optional<FileIdentity>& archive) {
  KernelHandle file = OpenWaveForWriting(path, archive);
  if (!file.valid())
    return nullptr;
  return std::make_unique<Win32WaveFile>(std::move(file));
}

}  // namespace tallowmere::win32
