#ifndef TALLOWMERE_PLATFORM_WAVE_FILE_POSIX_H_
#define TALLOWMERE_PLATFORM_WAVE_FILE_POSIX_H_

#include <memory>
#include <optional>
#include <string>

#include "tallowmere/platform/fd_posix.h"
#include "tallowmere/system/file_identity.h"
#include "tallowmere/system/wave_file.h"

namespace tallowmere::posix {

/// A wave file open for writing; its descriptor lets the archive's file copy
/// into it inside the kernel.
class PosixWaveFile : public WaveFile {
 public:
  PosixWaveFile(Fd fd, bool unnamed) : fd_(std::move(fd)), unnamed_(unnamed) {}

  bool WriteAll(std::span<const std::byte> bytes) override;
  bool Name(const std::string& path) override;
  void CloseUnderName() override;
  std::optional<std::uint64_t> RoomLeft() const override;
  /// For the kernel's copy from the archive (archive_posix.cpp).
  int fd() const { return fd_.get(); }

 private:
  Fd fd_;
  bool unnamed_;
  // The name Name gave it.
  std::string path_;
};

/// Creates the wave file at `path` as WaveCreator says; null when it cannot
/// be had safely, or, for WaveOpen::kUnnamed, where no file without a name
/// can be had.
std::unique_ptr<WaveFile> CreateWave(const std::string& path,
                                     const std::optional<FileIdentity>& archive, WaveOpen open);

}  // namespace tallowmere::posix

#endif  // TALLOWMERE_PLATFORM_WAVE_FILE_POSIX_H_
