#ifndef TALLOWMERE_PLATFORM_PLATFORM_H_
#define TALLOWMERE_PLATFORM_PLATFORM_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <string>
#include <vector>

#include "_console/console_host.h"
#include "_console/output_device.h"
#include "tallowmere/path_rules.h"
#include "tallowmere/platform/file_identity.h"

namespace tallowmere {

/// Memory that holds a whole archive, released when the buffer goes.
class ArchiveBuffer {
 public:
  using Release = void (*)(std::byte* data, std::size_t size);

  ArchiveBuffer() = default;
  ArchiveBuffer(std::byte* data, std::size_t size, Release release)
      : data_(data), size_(size), release_(release) {}
  ArchiveBuffer(ArchiveBuffer&& other) noexcept { *this = std::move(other); }
  ArchiveBuffer& operator=(ArchiveBuffer&& other) noexcept {
    if (this != &other) {
      Reset();
      data_ = std::exchange(other.data_, nullptr);
      size_ = std::exchange(other.size_, 0);
      release_ = std::exchange(other.release_, nullptr);
    }
    return *this;
  }
  ~ArchiveBuffer() { Reset(); }

  std::span<std::byte> Bytes() { return {data_, size_}; }
  std::span<const std::byte> Bytes() const { return {data_, size_}; }
  void Reset() {
    if (release_ != nullptr)
      release_(data_, size_);
    data_ = nullptr;
    size_ = 0;
    release_ = nullptr;
  }

 private:
  std::byte* data_ = nullptr;
  std::size_t size_ = 0;
  Release release_ = nullptr;
};

/// An archive opened for reading, closed when the object goes.
class ArchiveFile {
 public:
  virtual ~ArchiveFile() = default;
  /// Its size in bytes, or nothing when it cannot be told.
  virtual std::optional<std::uint64_t> Size() = 0;
  /// Fills `into` from the start of the file; false when fewer bytes came.
  virtual bool ReadAll(std::span<std::byte> into) = 0;
  /// Which file it is, or nothing when the system cannot tell.
  virtual std::optional<FileIdentity> Identity() = 0;
};

/// A wave file created for writing, closed when the object goes.
class WaveFile {
 public:
  virtual ~WaveFile() = default;
  /// Writes all of `bytes`; false when fewer went out.
  virtual bool WriteAll(std::span<const std::byte> bytes) = 0;
};

/// Everything the tool needs of the operating system. One implementation per
/// platform, chosen by the build.
class Platform {
 public:
  virtual ~Platform() = default;

  virtual console::ConsoleHost& Console() = 0;
  virtual console::OutputDevice& StdOutput() = 0;
  virtual const PathStyle& Paths() = 0;

  /// The arguments after the program's name, split by the platform's rules.
  virtual std::vector<std::string> Arguments() = 0;

  /// An existing entry that is not a directory matches `path` (wild cards in
  /// its last component allowed; the first matching entry decides).
  virtual bool FileExists(const std::string& path) = 0;
  virtual bool DirectoryExists(const std::string& path) = 0;
  /// Creates one directory level; false when it could not be made.
  virtual bool MakeDirectory(const std::string& path) = 0;

  /// Opens `path` itself (no wild cards) for reading, unshared; null on failure.
  virtual std::unique_ptr<ArchiveFile> OpenArchive(const std::string& path) = 0;
  /// Memory for `size` bytes; nothing when it cannot be had.
  virtual std::optional<ArchiveBuffer> AllocateArchive(std::uint64_t size) = 0;
  /// Creates `path` for writing, unshared, replacing what stands at that name:
  /// a file's bytes, or a symbolic link itself (never written through). Null
  /// on failure, and when anything but a regular file stands there or the file
  /// is `archive` itself, which is left untouched.
  virtual std::unique_ptr<WaveFile> CreateWave(const std::string& path,
                                               const std::optional<FileIdentity>& archive) = 0;

  /// Milliseconds of a clock that never goes back.
  virtual std::uint64_t MonotonicMs() = 0;

  /// File name of the running executable as it lies on disk.
  virtual std::string ModuleName() = 0;
  /// Offset of a code address from the executable's load address.
  virtual std::uint64_t ModuleOffset(const void* code_address) = 0;
  /// False when a debugger should have the failure instead of a report.
  virtual bool ShouldReportFailure() = 0;
};

/// The platform of this build.
std::unique_ptr<Platform> CreatePlatform(int argc, char** argv);

}  // namespace tallowmere

#endif  // TALLOWMERE_PLATFORM_PLATFORM_H_
