#ifndef TALLOWMERE_PLATFORM_STD_OUTPUT_WIN32_H_
#define TALLOWMERE_PLATFORM_STD_OUTPUT_WIN32_H_

#include "_console/output_device.h"

namespace tallowmere::win32 {

/// The standard output handle. A console or the null device (both character
/// devices) is written out per statement; a missing handle cannot be used.
/// Bytes go out as they are: WriteFile translates no line ends.
class Win32StdOutput : public console::OutputDevice {
 public:
  /// Standard output, or standard error when `error_stream` is set.
  explicit Win32StdOutput(bool error_stream = false) : error_stream_(error_stream) {}
  console::OutputKind Open() override;
  std::uint32_t Write(std::string_view bytes) override;

 private:
  bool error_stream_;
  // The handle the stream opened on; it is the process's, never closed here.
  void* handle_ = nullptr;
};

}  // namespace tallowmere::win32

#endif  // TALLOWMERE_PLATFORM_STD_OUTPUT_WIN32_H_
