#ifndef TALLOWMERE_PLATFORM_STD_OUTPUT_POSIX_H_
#define TALLOWMERE_PLATFORM_STD_OUTPUT_POSIX_H_

#include "_console/output_device.h"

namespace tallowmere::posix {

/// File descriptor 1 (or `fd`: 2 for standard error). A character device (a
/// terminal, /dev/null) is written out per statement; a closed descriptor
/// cannot be used.
class PosixStdOutput : public console::OutputDevice {
 public:
  explicit PosixStdOutput(int fd = 1) : fd_(fd) {}
  console::OutputKind Open() override;
  std::uint32_t Write(std::string_view bytes) override;

 private:
  int fd_;
};

}  // namespace tallowmere::posix

#endif  // TALLOWMERE_PLATFORM_STD_OUTPUT_POSIX_H_
