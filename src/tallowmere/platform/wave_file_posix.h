#ifndef TALLOWMERE_PLATFORM_WAVE_FILE_POSIX_H_
#define TALLOWMERE_PLATFORM_WAVE_FILE_POSIX_H_

#include <memory>
#include <optional>
#include <string>

#include "tallowmere/platform/fd_posix.h"
#include "tallowmere/system/file_identity.h"
#include "tallowmere/system/wave_file.h"

namespace tallowmere::posix {

/// A wave file open for writing; its descriptor lets an archive copy into it
/// inside the kernel.
class PosixWaveFile : public WaveFile {
 public:
  explicit PosixWaveFile(Fd fd) : fd_(std::move(fd)) {}

  bool WriteAll(std::span<const std::byte> bytes) override;
  int descriptor() const { return fd_.get(); }

 private:
  Fd fd_;
};

/// Creates the wave file at `path`; null when it cannot be had safely, or,
/// for WaveOpen::kNewOnly, when anything stands at `path`.
std::unique_ptr<PosixWaveFile> CreateWave(const std::string& path,
                                          const std::optional<FileIdentity>& archive,
                                          WaveOpen open);

/// Removes the wave file at `path`.
bool RemoveWave(const std::string& path);

}  // namespace tallowmere::posix

#endif  // TALLOWMERE_PLATFORM_WAVE_FILE_POSIX_H_
