#ifndef TALLOWMERE_RUN_STATE_H_
#define TALLOWMERE_RUN_STATE_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "tallowmere/platform/platform.h"

namespace tallowmere {

/// The state of one run, from start to end of the process.
struct RunState {
  /// Put in front of each wave file name.
  std::string OutputDir;
  /// The trimmed first argument.
  std::string ArchivePath;
  /// The whole archive, from its load to the end of the scan.
  ArchiveBuffer ArchiveData;
  /// The wave being written: a view into ArchiveData, never a copy.
  std::span<const std::byte> WaveData;
  /// The current wave's size field, eight upper-case hex digits.
  std::string SizeHex;
  std::uint64_t WaveCount = 0;
  std::uint64_t TotalBytes = 0;
};

}  // namespace tallowmere

#endif  // TALLOWMERE_RUN_STATE_H_
