#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <utility>

#include "file_kinds.h"
#include "tallowmere/platform/fd_posix.h"

namespace e2e {
namespace {

using tallowmere::posix::Fd;

class HeldDescriptor : public HeldOpen {
 public:
  explicit HeldDescriptor(Fd fd) : fd_(std::move(fd)) {}

 private:
  Fd fd_;
};

// Feeds a FIFO from its own thread, joined when the object goes.
class FifoWriter : public HeldOpen {
 public:
  FifoWriter(std::filesystem::path path, std::string bytes)
      : thread_([path = std::move(path), bytes = std::move(bytes)] { Feed(path, bytes); }) {}
  ~FifoWriter() override { thread_.join(); }

 private:
  static void Feed(const std::filesystem::path& path, const std::string& bytes) {
    // Without a reader the open fails at once: poll, so that no test waits
    // forever for a tool that never opens the FIFO.
    Fd fd;
    for (int tries = 0; !fd.valid() && tries < 30000; ++tries) {
      fd = Fd(::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
      if (!fd.valid())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!fd.valid())
      return;
    ::fcntl(fd.get(), F_SETFL, 0);
    tallowmere::posix::WriteAll(fd.get(), std::as_bytes(std::span(bytes)));
  }

  std::thread thread_;
};

// The account "nobody" on Linux systems.
constexpr uid_t kOtherAccount = 65534;

}  // namespace

bool MakeFifo(const std::filesystem::path& path) {
  return ::mkfifo(path.c_str(), 0666) == 0;
}

std::unique_ptr<HeldOpen> StartFifoWriter(const std::filesystem::path& path, std::string bytes) {
  return std::make_unique<FifoWriter>(path, std::move(bytes));
}

std::unique_ptr<HeldOpen> OpenFifoForReading(const std::filesystem::path& path) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!fd.valid())
    return nullptr;
  return std::make_unique<HeldDescriptor>(std::move(fd));
}

// Linux numbers the null device 1, 3. Making a device node takes the
// super-user, and a container may refuse even that.
bool MakeNullDevice(const std::filesystem::path& path) {
  return ::mknod(path.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0;
}

bool GiveLinkToAnotherAccount(const std::filesystem::path& path) {
  return ::geteuid() == 0 && ::lchown(path.c_str(), kOtherAccount, kOtherAccount) == 0;
}

// The open the tool makes; the name being a link, it cannot create anything.
bool SystemRefusesCreateOverLink(const std::filesystem::path& path) {
  const Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666));
  return !fd.valid() && errno == EACCES;
}

}  // namespace e2e
