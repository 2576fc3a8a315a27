#ifndef TALLOWMERE_SYSTEM_WAVE_FILE_H_
#define TALLOWMERE_SYSTEM_WAVE_FILE_H_

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "tallowmere/system/file_identity.h"

namespace tallowmere {

/// A wave file created for writing, closed when the object goes.
class WaveFile {
 public:
  virtual ~WaveFile() = default;
  /// Writes all of `bytes` after what was written before; false when fewer
  /// went out.
  virtual bool WriteAll(std::span<const std::byte> bytes) = 0;
};

/// Creates `path` for writing, unshared, replacing the file of that name (a
/// link at that name is replaced, never written through); null when it cannot
/// be made, when something other than a regular file stands there, or when
/// that file is `archive` itself.
using WaveCreator = std::function<std::unique_ptr<WaveFile>(
    const std::string& path, const std::optional<FileIdentity>& archive)>;

}  // namespace tallowmere

#endif  // TALLOWMERE_SYSTEM_WAVE_FILE_H_
