#ifndef TALLOWMERE_PLATFORM_WAVE_FILE_H_
#define TALLOWMERE_PLATFORM_WAVE_FILE_H_

#include <cstddef>
#include <span>

namespace tallowmere {

/// A wave file created for writing, closed when the object goes.
class WaveFile {
 public:
  virtual ~WaveFile() = default;
  /// Writes all of `bytes` after what was written before; false when fewer
  /// went out.
  virtual bool WriteAll(std::span<const std::byte> bytes) = 0;
};

}  // namespace tallowmere

#endif  // TALLOWMERE_PLATFORM_WAVE_FILE_H_
