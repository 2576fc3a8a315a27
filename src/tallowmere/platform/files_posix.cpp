#include "tallowmere/platform/files_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <limits>

namespace tallowmere::posix {
namespace {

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

class Directory {
 public:
  explicit Directory(const std::string& path) : dir_(::opendir(path.c_str())) {}
  Directory(const Directory&) = delete;
  Directory& operator=(const Directory&) = delete;
  ~Directory() {
    if (dir_ != nullptr)
      ::closedir(dir_);
  }
  DIR* get() const { return dir_; }

 private:
  DIR* dir_;
};

bool IsExistingNonDirectory(const std::string& path) {
  struct stat st = {};
  return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// The first entry of the directory, in the directory's own order, that matches
// the wild cards of the last component decides.
bool FirstMatchIsFile(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string pattern = slash == std::string::npos ? path : path.substr(slash + 1);
  if (pattern.find_first_of("*?") == std::string::npos)
    return false;
  const Directory directory(dir);
  if (directory.get() == nullptr)
    return false;
  while (const dirent* entry = ::readdir(directory.get())) {
    if (::fnmatch(pattern.c_str(), entry->d_name, 0) == 0)
      return IsExistingNonDirectory((slash == std::string::npos ? "" : dir) + entry->d_name);
  }
  return false;
}

// Moves everything, in as many calls as the system needs (one read or write
// moves at most about 2 GiB on Linux).
template <typename Transfer>
bool MoveAll(std::size_t total, Transfer transfer) {
  std::size_t done = 0;
  while (done < total) {
    const ssize_t n = transfer(done, total - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

class PosixArchiveFile : public ArchiveFile {
 public:
  explicit PosixArchiveFile(int fd) : fd_(fd) {}

  std::optional<std::uint64_t> Size() override {
    struct stat st = {};
    if (::fstat(fd_.get(), &st) != 0 || st.st_size < 0)
      return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
  }

  bool ReadAll(std::span<std::byte> into) override {
    return MoveAll(into.size(), [&](std::size_t at, std::size_t count) {
      return ::read(fd_.get(), into.data() + at, count);
    });
  }

 private:
  Descriptor fd_;
};

class PosixWaveFile : public WaveFile {
 public:
  explicit PosixWaveFile(int fd) : fd_(fd) {}

  bool WriteAll(std::span<const std::byte> bytes) override {
    return MoveAll(bytes.size(), [&](std::size_t at, std::size_t count) {
      return ::write(fd_.get(), bytes.data() + at, count);
    });
  }

 private:
  Descriptor fd_;
};

constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::size_t MappedLength(std::size_t archive_size) {
  return (archive_size + kHugePage - 1) / kHugePage * kHugePage;
}

void ReleaseMapping(std::byte* data, std::size_t archive_size) {
  ::munmap(data, MappedLength(archive_size));
}

// Physical memory and swap together: an archive larger than that cannot be
// held, and is refused up front rather than left to the out-of-memory killer.
std::uint64_t MemoryThatCanBeHad() {
  struct sysinfo info = {};
  if (::sysinfo(&info) != 0)
    return std::numeric_limits<std::uint64_t>::max();
  return (std::uint64_t{info.totalram} + info.totalswap) * info.mem_unit;
}

// Anonymous memory aligned to a huge page, so that the kernel can back it with
// huge pages: reading a large archive into 4 KiB pages costs about ten times as
// much in page faults.
std::byte* MapAligned(std::size_t length) {
  void* raw = ::mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED)
    return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = (start + kHugePage - 1) & ~(std::uintptr_t{kHugePage} - 1);
  if (aligned > start)
    ::munmap(raw, aligned - start);
  const std::uintptr_t tail = start + length + kHugePage - (aligned + length);
  if (tail > 0)
    ::munmap(reinterpret_cast<void*>(aligned + length), tail);
  ::madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);
  return reinterpret_cast<std::byte*>(aligned);
}

}  // namespace

bool FileExists(const std::string& path) {
  return IsExistingNonDirectory(path) || FirstMatchIsFile(path);
}

bool DirectoryExists(const std::string& path) {
  struct stat st = {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool MakeDirectory(const std::string& path) {
  return ::mkdir(path.c_str(), 0777) == 0;
}

std::unique_ptr<ArchiveFile> OpenArchive(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return nullptr;
  return std::make_unique<PosixArchiveFile>(fd);
}

std::optional<ArchiveBuffer> AllocateArchive(std::uint64_t size) {
  if (size == 0)
    return ArchiveBuffer();
  if (size > std::numeric_limits<std::size_t>::max() / 2 || size > MemoryThatCanBeHad())
    return std::nullopt;
  std::byte* memory = MapAligned(MappedLength(static_cast<std::size_t>(size)));
  if (memory == nullptr)
    return std::nullopt;
  return ArchiveBuffer(memory, static_cast<std::size_t>(size), ReleaseMapping);
}

std::unique_ptr<WaveFile> CreateWave(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0)
    return nullptr;
  return std::make_unique<PosixWaveFile>(fd);
}

}  // namespace tallowmere::posix
