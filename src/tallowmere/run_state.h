#ifndef TALLOWMERE_RUN_STATE_H_
#define TALLOWMERE_RUN_STATE_H_

#include <cstdint>
#include <memory>
#include <string>

#include "tallowmere/platform/archive.h"

namespace tallowmere {

/// A stretch of the archive's bytes.
struct ArchiveRange {
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
};

/// The state of one run, from start to end of the process.
struct RunState {
  /// Put in front of each wave file name.
  std::string OutputDir;
  /// The trimmed first argument.
  std::string ArchivePath;
  /// The open archive, from its load to the end of the scan.
  std::unique_ptr<Archive> ArchiveData;
  /// Where the wave being written lies in the archive; empty between waves.
  ArchiveRange WaveData;
  /// The current wave's size field, eight upper-case hex digits.
  std::string SizeHex;
  std::uint64_t WaveCount = 0;
  std::uint64_t TotalBytes = 0;
};

}  // namespace tallowmere

#endif  // TALLOWMERE_RUN_STATE_H_
