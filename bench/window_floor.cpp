// window_floor MODE WINDOW ARCHIVE
//
// The two ways of moving a scan through an archive in windows, each followed by
// the tool's own scan (WaveScanner) and nothing else: no console, no wave
// written (a wave found is only counted, and the scan jumps over it as the
// tool's does). MODE is
//   mmap       a fresh read-only mapping of WINDOW bytes at a time, unmapped
//              after its scan;
//   pread      reads into one buffer of WINDOW bytes, page-aligned, reused;
//   pread-huge the same into a buffer aligned to 2 MiB and advised for huge
//              pages.
// WINDOW takes K, M or G suffixes. Prints the number of waves found.

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <span>
#include <string_view>

#include "size_argument.h"
#include "tallowmere/wave_scanner.h"

namespace {

constexpr std::uint64_t kPage = 4096;
constexpr std::uint64_t kHeaderBytes = 12;
constexpr std::size_t kHugePage = std::size_t{2} << 20;
// The tool's own slice between looks at the clock.
constexpr std::uint64_t kScanSlice = std::uint64_t{1} << 20;

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0)
      ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

// A source of windows: the bytes from an offset on, at least a header's worth
// where the archive has them.
class Windows {
 public:
  virtual ~Windows() = default;
  virtual std::optional<std::span<const std::byte>> At(std::uint64_t offset) = 0;
};

// A new mapping for every window, starting at the page that holds the offset.
class MappedWindows : public Windows {
 public:
  MappedWindows(int fd, std::uint64_t size, std::uint64_t window)
      : fd_(fd), size_(size), window_(window) {}
  ~MappedWindows() override { Unmap(); }

  std::optional<std::span<const std::byte>> At(std::uint64_t offset) override {
    if (!Holds(offset)) {
      Unmap();
      const std::uint64_t start = offset - offset % kPage;
      const std::uint64_t length = std::min(window_, size_ - start);
      void* address =
          ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE, fd_, static_cast<off_t>(start));
      if (address == MAP_FAILED)
        return std::nullopt;
      map_ = static_cast<const std::byte*>(address);
      start_ = start;
      length_ = length;
    }
    return std::span<const std::byte>(map_ + (offset - start_), length_ - (offset - start_));
  }

 private:
  // A window holds an offset when a whole header from it fits, or the
  // archive's end does.
  bool Holds(std::uint64_t offset) const {
    const std::uint64_t needed = std::min<std::uint64_t>(kHeaderBytes, size_ - offset);
    return map_ != nullptr && offset >= start_ && offset - start_ + needed <= length_;
  }

  void Unmap() {
    if (map_ != nullptr)
      ::munmap(const_cast<std::byte*>(map_), length_);
    map_ = nullptr;
  }

  int fd_;
  std::uint64_t size_;
  std::uint64_t window_;
  const std::byte* map_ = nullptr;
  std::uint64_t start_ = 0;
  std::uint64_t length_ = 0;
};

// One buffer, filled from the offset asked for.
class ReadWindows : public Windows {
 public:
  ReadWindows(int fd, std::uint64_t size, std::size_t window, std::size_t alignment)
      : fd_(fd),
        size_(size),
        window_(window),
        alignment_(alignment),
        buffer_(static_cast<std::byte*>(::operator new[](window, std::align_val_t{alignment}))) {
    if (alignment == kHugePage)
      ::madvise(buffer_, window_, MADV_HUGEPAGE);
  }
  ~ReadWindows() override { ::operator delete[](buffer_, std::align_val_t{alignment_}); }
  ReadWindows(const ReadWindows&) = delete;
  ReadWindows& operator=(const ReadWindows&) = delete;

  std::optional<std::span<const std::byte>> At(std::uint64_t offset) override {
    const std::uint64_t needed = std::min<std::uint64_t>(kHeaderBytes, size_ - offset);
    if (offset < start_ || offset - start_ + needed > length_) {
      const auto length =
          static_cast<std::size_t>(std::min<std::uint64_t>(window_, size_ - offset));
      if (!ReadFully(offset, length))
        return std::nullopt;
      start_ = offset;
      length_ = length;
    }
    return std::span<const std::byte>(buffer_ + (offset - start_), length_ - (offset - start_));
  }

 private:
  bool ReadFully(std::uint64_t offset, std::size_t length) {
    std::size_t done = 0;
    while (done < length) {
      const ssize_t n =
          ::pread(fd_, buffer_ + done, length - done, static_cast<off_t>(offset + done));
      if (n < 0 && errno == EINTR)
        continue;
      if (n <= 0)
        return false;
      done += static_cast<std::size_t>(n);
    }
    return true;
  }

  int fd_;
  std::uint64_t size_;
  std::size_t window_;
  std::size_t alignment_;
  std::byte* buffer_;
  std::uint64_t start_ = 0;
  std::size_t length_ = 0;
};

// The scan the tool makes, window after window; returns the waves found.
std::optional<std::uint64_t> Scan(Windows& windows, std::uint64_t size) {
  tallowmere::WaveScanner scanner(size);
  std::uint64_t waves = 0;
  while (!scanner.Done()) {
    const auto window = windows.At(scanner.NextOffset());
    if (!window)
      return std::nullopt;
    if (scanner.Next(*window, kScanSlice))
      ++waves;
  }
  return waves;
}

int Usage() {
  std::fprintf(stderr, "usage: window_floor mmap|pread|pread-huge WINDOW ARCHIVE\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4)
    return Usage();
  const std::string_view mode = argv[1];
  const std::optional<std::uint64_t> window = fixture::ParseSize(argv[2]);
  if (!window || *window < kPage || *window % kPage != 0 ||
      (mode != "mmap" && mode != "pread" && mode != "pread-huge"))
    return Usage();
  const Descriptor fd(::open(argv[3], O_RDONLY | O_CLOEXEC));
  struct stat st = {};
  if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0) {
    std::perror(argv[3]);
    return 1;
  }
  const auto size = static_cast<std::uint64_t>(st.st_size);
  std::optional<std::uint64_t> waves;
  if (mode == "mmap") {
    MappedWindows windows(fd.get(), size, *window);
    waves = Scan(windows, size);
  } else {
    ReadWindows windows(fd.get(), size, static_cast<std::size_t>(*window),
                        mode == "pread" ? kPage : kHugePage);
    waves = Scan(windows, size);
  }
  if (!waves) {
    std::fprintf(stderr, "window_floor: %s: %s\n", argv[3], std::strerror(errno));
    return 1;
  }
  std::printf("%llu\n", static_cast<unsigned long long>(*waves));
  return 0;
}
