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

/// Which names a wave file may be created at.
enum class WaveOpen {
  kReplacing,  // any name: the file standing there is replaced as WaveCreator says
  kNewOnly,    // only a name where nothing stands, so that removing the file loses nothing
};

/// Creates `path` for writing, unshared, replacing the file of that name (a
/// link at that name is replaced, never written through); null when it cannot
/// be made, when something other than a regular file stands there, or when
/// that file is `archive` itself. With WaveOpen::kNewOnly, null too when
/// anything stands at `path`.
using WaveCreator = std::function<std::unique_ptr<WaveFile>(
    const std::string& path, const std::optional<FileIdentity>& archive, WaveOpen open)>;

/// Removes the wave file at `path`, one that was created new; false when it
/// could not be removed.
using WaveRemover = std::function<bool(const std::string& path)>;

}  // namespace tallowmere

#endif  // TALLOWMERE_SYSTEM_WAVE_FILE_H_
