#ifndef TALLOWMERE_SYSTEM_WAVE_FILE_H_
#define TALLOWMERE_SYSTEM_WAVE_FILE_H_

#include <cstddef>
#include <cstdint>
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
  /// Gives a file made without a name (WaveOpen::kUnnamed) the name `path`,
  /// only where nothing stands there; false when it cannot have it. Safe while
  /// another thread writes the file. A file created at its name has one.
  virtual bool Name(const std::string& /*path*/) { return false; }
  /// Once a file named by Name is whole: closes it, after opening it for
  /// writing under its name, so that whoever watches the folder for finished
  /// files (inotify's IN_CLOSE_WRITE) sees it closed under that name. The
  /// object writes no more.
  virtual void CloseUnderName() {}
  /// Bytes the file's file system still gives the tool before it nears its
  /// end, where it lays out files written at once otherwise than one at a
  /// time; nothing where the system cannot tell.
  virtual std::optional<std::uint64_t> RoomLeft() const { return std::nullopt; }
};

/// How a wave file is created.
enum class WaveOpen {
  kReplacing,  // at its name: the file standing there is replaced as WaveCreator says
  // Without a name, in the folder of its name, so that it leaves nothing
  // behind until it is named (WaveFile::Name) or when the process ends
  kUnnamed,
};

/// Creates `path` for writing, unshared, replacing the file of that name (a
/// link at that name is replaced, never written through); null when it cannot
/// be made, when something other than a regular file stands there, or when
/// that file is `archive` itself. With WaveOpen::kUnnamed, the file has no
/// name yet; null too where the system or the folder has no such files.
using WaveCreator = std::function<std::unique_ptr<WaveFile>(
    const std::string& path, const std::optional<FileIdentity>& archive, WaveOpen open)>;

}  // namespace tallowmere

#endif  // TALLOWMERE_SYSTEM_WAVE_FILE_H_
