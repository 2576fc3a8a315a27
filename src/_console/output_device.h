#ifndef TALLOWMERE_CONSOLE_OUTPUT_DEVICE_H_
#define TALLOWMERE_CONSOLE_OUTPUT_DEVICE_H_

#include <cstdint>
#include <string_view>

namespace console {

/// What standard output turned out to be when the stream opened.
enum class OutputKind {
  kUnusable,   // no handle, or one that cannot be used
  kCharacter,  // a console or other character device: written out per statement
  kOther,      // a file or a pipe: written out in blocks
};

/// The process's standard output as the platform provides it.
class OutputDevice {
 public:
  virtual ~OutputDevice() = default;
  /// Looks at the current standard output.
  virtual OutputKind Open() = 0;
  /// Writes all of `bytes`; returns 0, or the system error code of the failure.
  virtual std::uint32_t Write(std::string_view bytes) = 0;
  /// True when `error`, of a failed Write, says that the reader of the pipe
  /// has gone.
  virtual bool ReaderGone(std::uint32_t error) const {
    (void)error;
    return false;
  }
};

}  // namespace console

#endif  // TALLOWMERE_CONSOLE_OUTPUT_DEVICE_H_
