#include "tallowmere/platform/wave_file_posix.h"

#include <errno.h>
#include <unistd.h>

#include <algorithm>
#include <limits>

#include "tallowmere/platform/wave_open_posix.h"

namespace tallowmere::posix {

// A short write is carried on; a write that moves nothing is a failure. One
// write moves at most about 2 GiB on Linux.
bool PosixWaveFile::WriteAll(std::span<const std::byte> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const std::size_t step =
        std::min<std::size_t>(bytes.size() - done, std::numeric_limits<ssize_t>::max() / 2);
    const ssize_t n = ::write(fd_.get(), bytes.data() + done, step);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

std::unique_ptr<PosixWaveFile> CreateWave(const std::string& path,
                                          const std::optional<FileIdentity>& archive) {
  Descriptor fd(OpenWaveForWriting(path, archive));
  if (!fd.valid())
    return nullptr;
  return std::make_unique<PosixWaveFile>(std::move(fd));
}

}  // namespace tallowmere::posix
