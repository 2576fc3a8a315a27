#ifndef TALLOWMERE_PLATFORM_WAVE_FILE_WIN32_H_
#define TALLOWMERE_PLATFORM_WAVE_FILE_WIN32_H_

#include <memory>
#include <optional>
#include <string>

#include "tallowmere/system/file_identity.h"
#include "tallowmere/system/wave_file.h"

namespace tallowmere::win32 {

/// Creates the wave file at `path`, unshared, as WaveCreator says; null when
/// it cannot be had safely. WaveOpen::kUnnamed gives a hidden file beside it
/// that the system removes when it closes, named by a second link at its turn
/// (unnamed_file_win32.h); null where the folder cannot have one.
std::unique_ptr<WaveFile> CreateWave(const std::string& path,
                                     const std::optional<FileIdentity>& archive, WaveOpen open);

}  // namespace tallowmere::win32

#endif  // TALLOWMERE_PLATFORM_WAVE_FILE_WIN32_H_
