#ifndef TALLOWMERE_PLATFORM_FILES_WIN32_H_
#define TALLOWMERE_PLATFORM_FILES_WIN32_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "tallowmere/platform/file_identity.h"
#include "tallowmere/platform/platform.h"

namespace tallowmere::win32 {

bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
bool MakeDirectory(const std::string& path);
std::unique_ptr<ArchiveFile> OpenArchive(const std::string& path);
std::optional<ArchiveBuffer> AllocateArchive(std::uint64_t size);
std::unique_ptr<WaveFile> CreateWave(const std::string& path,
                                     const std::optional<FileIdentity>& archive);

}  // namespace tallowmere::win32

#endif  // TALLOWMERE_PLATFORM_FILES_WIN32_H_
