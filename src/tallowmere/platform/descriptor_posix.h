#ifndef TALLOWMERE_PLATFORM_DESCRIPTOR_POSIX_H_
#define TALLOWMERE_PLATFORM_DESCRIPTOR_POSIX_H_

#include <unistd.h>

#include <utility>

namespace tallowmere::posix {

/// An open file descriptor, closed when the object goes.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) {
      Close();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  ~Descriptor() { Close(); }

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  /// Hands the descriptor on; the object no longer closes it.
  int Release() { return std::exchange(fd_, -1); }

 private:
  void Close() {
    if (fd_ >= 0)
      ::close(fd_);
    fd_ = -1;
  }

  int fd_ = -1;
};

}  // namespace tallowmere::posix

#endif  // TALLOWMERE_PLATFORM_DESCRIPTOR_POSIX_H_
