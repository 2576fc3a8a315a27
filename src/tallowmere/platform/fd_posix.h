#ifndef TALLOWMERE_PLATFORM_FD_POSIX_H_
#define TALLOWMERE_PLATFORM_FD_POSIX_H_

#include <errno.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <utility>

// The one owner of a file descriptor and the two loops every descriptor's I/O
// needs, for the POSIX platform, the end-to-end tests' process runner and the
// benchmarks alike. Header-only: the tests outside the tool use it without
// linking the platform.

namespace tallowmere::posix {

/// An open file descriptor, closed when the object goes. Move-only.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      Close();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { Close(); }

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  /// Hands the descriptor on; the object no longer closes it.
  int release() { return std::exchange(fd_, -1); }
  void Close() {
    if (fd_ >= 0)
      ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

/// One call moves at most about 2 GiB on Linux, and a count above SSIZE_MAX
/// is undefined everywhere.
inline constexpr std::size_t kLargestMove = std::numeric_limits<ssize_t>::max() / 2;

/// Writes all of `bytes` to `fd` at its file position, carrying on after a
/// short write or an interruption. Returns 0, or the errno of the write that
/// failed (EIO for one that moved nothing); `moved`, when given, tells how
/// many went out before. Async-signal-safe: write(2) alone.
inline int WriteAll(int fd, std::span<const std::byte> bytes, std::size_t* moved = nullptr) {
  std::size_t done = 0;
  const auto tell = [&done, moved] {
    if (moved != nullptr)
      *moved = done;
  };
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, std::min(bytes.size() - done, kLargestMove));
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      const int error = n < 0 ? errno : EIO;
      tell();
      return error;
    }
    done += static_cast<std::size_t>(n);
  }
  tell();
  return 0;
}

/// What a read brought: `bytes` from the start of the buffer, all of them
/// unless it met the end of the file (`error` 0) or failed (`error` set).
struct ReadResult {
  std::size_t bytes = 0;
  int error = 0;
};

/// Fills `into` from `fd`: at `offset` (pread) when given, else from the file
/// position (read, as a pipe needs), carrying on after a short read or an
/// interruption until it is full, the file ends or a read fails.
inline ReadResult ReadAt(int fd, std::optional<std::uint64_t> offset, std::span<std::byte> into) {
  ReadResult read;
  while (read.bytes < into.size()) {
    std::byte* const at = into.data() + read.bytes;
    const std::size_t step = std::min(into.size() - read.bytes, kLargestMove);
    const ssize_t n = offset ? ::pread(fd, at, step, static_cast<off_t>(*offset + read.bytes))
                             : ::read(fd, at, step);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0) {
      read.error = errno;
      return read;
    }
    if (n == 0)
      return read;
    read.bytes += static_cast<std::size_t>(n);
  }
  return read;
}

}  // namespace tallowmere::posix

#endif  // TALLOWMERE_PLATFORM_FD_POSIX_H_
