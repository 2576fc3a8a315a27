#include "tallowmere/platform/files_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <mutex>
#include <vector>

#include "tallowmere/platform/file_identity_posix.h"
#include "tallowmere/platform/wave_open_posix.h"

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

constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::size_t MappedLength(std::size_t archive_size) {
  return (archive_size + kHugePage - 1) / kHugePage * kHugePage;
}

// Where the bytes of a wave lie in the archive file they were loaded from.
struct ArchiveSpan {
  std::shared_ptr<const Descriptor> file;
  std::uint64_t offset = 0;
};

// The archive buffers handed out by AllocateArchive, each with the file it was
// filled from. A wave the tool writes is a view into such a buffer; knowing the
// file lets the kernel copy the wave file to file, so that its bytes never
// cross into the tool's memory. An entry, and the descriptor it keeps open,
// lives exactly as long as its buffer.
class LoadedArchives {
 public:
  static LoadedArchives& Instance() {
    static LoadedArchives instance;
    return instance;
  }

  void Add(const std::byte* data, std::size_t size) {
    const std::lock_guard lock(mutex_);
    entries_.push_back({data, size, nullptr, false});
  }

  void Remove(const std::byte* data) {
    const std::lock_guard lock(mutex_);
    std::erase_if(entries_, [data](const Entry& entry) { return entry.data == data; });
  }

  // True when `bytes` are exactly a buffer from AllocateArchive.
  bool IsWholeBuffer(std::span<const std::byte> bytes) const {
    const std::lock_guard lock(mutex_);
    const Entry* entry = EntryAt(bytes.data());
    return entry != nullptr && entry->size == bytes.size();
  }

  // The buffer at `data` now holds `file` from its first byte on.
  void SetSource(const std::byte* data, std::shared_ptr<const Descriptor> file) {
    const std::lock_guard lock(mutex_);
    if (Entry* entry = EntryAt(data))
      entry->file = std::move(file);
  }

  // Where `bytes` lie in a loaded archive's file; nothing when they lie in no
  // loaded buffer, or the kernel has refused to copy from that file.
  std::optional<ArchiveSpan> Locate(std::span<const std::byte> bytes) const {
    const std::lock_guard lock(mutex_);
    for (const Entry& entry : entries_) {
      if (entry.file != nullptr && !entry.copy_refused && Contains(entry, bytes))
        return ArchiveSpan{entry.file, static_cast<std::uint64_t>(bytes.data() - entry.data)};
    }
    return std::nullopt;
  }

  // Kernel copies from `file` are not tried again: each would fail once more
  // before the plain write.
  void MarkCopyRefused(const std::shared_ptr<const Descriptor>& file) {
    const std::lock_guard lock(mutex_);
    for (Entry& entry : entries_) {
      if (entry.file == file)
        entry.copy_refused = true;
    }
  }

 private:
  struct Entry {
    const std::byte* data;
    std::size_t size;
    std::shared_ptr<const Descriptor> file;  // null until the buffer is filled
    bool copy_refused;
  };

  static bool Contains(const Entry& entry, std::span<const std::byte> bytes) {
    const auto first = reinterpret_cast<std::uintptr_t>(entry.data);
    const auto at = reinterpret_cast<std::uintptr_t>(bytes.data());
    return at >= first && at - first <= entry.size && bytes.size() <= entry.size - (at - first);
  }

  template <typename Entries>
  static auto* FindAt(Entries& entries, const std::byte* data) {
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [data](const Entry& entry) { return entry.data == data; });
    return found == entries.end() ? nullptr : &*found;
  }

  Entry* EntryAt(const std::byte* data) { return FindAt(entries_, data); }
  const Entry* EntryAt(const std::byte* data) const { return FindAt(entries_, data); }

  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
};

// The archive mapped last, for the bus error handler, which may take no lock.
std::atomic<std::uintptr_t> guarded_first{0};
std::atomic<std::uintptr_t> guarded_end{0};

// A mapped archive that another program cuts short while the tool runs faults
// where its pages went missing. There is no way back into the run from there:
// the tool says what happened and ends with a failure's status, rather than
// die of the signal.
void OnBusError(int signal_number, siginfo_t* info, void* /*context*/) {
  const auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
  if (at >= guarded_first.load() && at < guarded_end.load()) {
    constexpr char kMessage[] = "\r\nThe archive was cut short by another program while in use.\r\n";
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
    ::_exit(1);
  }
  // Not the archive: the signal's own action, when the access is retried.
  ::signal(signal_number, SIG_DFL);
}

void GuardMapping(const std::byte* data, std::size_t size) {
  static const bool installed = [] {
    struct sigaction action = {};
    action.sa_sigaction = OnBusError;
    action.sa_flags = SA_SIGINFO;
    ::sigemptyset(&action.sa_mask);
    return ::sigaction(SIGBUS, &action, nullptr) == 0;
  }();
  if (!installed)
    return;
  guarded_end = 0;
  guarded_first = reinterpret_cast<std::uintptr_t>(data);
  guarded_end = reinterpret_cast<std::uintptr_t>(data) + size;
}

void ReleaseMapping(std::byte* data, std::size_t archive_size) {
  if (guarded_first.load() == reinterpret_cast<std::uintptr_t>(data)) {
    guarded_end = 0;
    guarded_first = 0;
  }
  LoadedArchives::Instance().Remove(data);
  ::munmap(data, MappedLength(archive_size));
}

// Memory aligned to a huge page gets huge pages: reading a large archive into
// 4 KiB pages costs about ten times as much in page faults.
void AdviseHugePages(void* aligned, std::size_t length) {
  ::madvise(aligned, length, MADV_HUGEPAGE);
}

enum class MapResult { kMapped, kNotMapped, kBufferLost };

// Puts the file's pages themselves where the buffer was, in place of copying
// them: the archive then costs no copy and no fresh memory, and the scan only
// touches the pages it reads (it skips the inside of every wave). Private, so
// nothing the tool could write reaches the file. Only over a whole buffer from
// AllocateArchive, whose address range is the tool's own.
MapResult MapFileOver(std::span<std::byte> into, int fd) {
  struct stat st = {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<std::uint64_t>(st.st_size) < into.size())
    return MapResult::kNotMapped;
  void* const at = into.data();
  if (::mmap(at, into.size(), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_FIXED, fd, 0) == at) {
    // Huge pages here too: what the scan reads from disk comes in 2 MiB folios,
    // mapped a folio at a time, which makes a cold scan about three times as
    // fast, and every later run over the cached archive cheaper.
    AdviseHugePages(at, into.size());
    GuardMapping(into.data(), into.size());
    return MapResult::kMapped;
  }
  // A failed fixed mapping may have taken the buffer's memory with it.
  if (::mmap(at, into.size(), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1,
             0) != at)
    return MapResult::kBufferLost;
  AdviseHugePages(at, into.size());
  return MapResult::kNotMapped;
}

class PosixArchiveFile : public ArchiveFile {
 public:
  explicit PosixArchiveFile(int fd) : fd_(std::make_shared<const Descriptor>(fd)) {}

  std::optional<std::uint64_t> Size() override {
    struct stat st = {};
    if (::fstat(fd_->get(), &st) != 0 || st.st_size < 0)
      return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
  }

  bool ReadAll(std::span<std::byte> into) override {
    LoadedArchives& loaded = LoadedArchives::Instance();
    if (!loaded.IsWholeBuffer(into))
      return ReadFromStart(into);
    const MapResult mapped = MapFileOver(into, fd_->get());
    if (mapped == MapResult::kBufferLost ||
        (mapped == MapResult::kNotMapped && !ReadFromStart(into)))
      return false;
    loaded.SetSource(into.data(), fd_);
    return true;
  }

  std::optional<FileIdentity> Identity() override {
    struct stat st = {};
    if (::fstat(fd_->get(), &st) != 0)
      return std::nullopt;
    return IdentityOf(st);
  }

 private:
  bool ReadFromStart(std::span<std::byte> into) {
    return MoveAll(into.size(), [&](std::size_t at, std::size_t count) {
      return ::pread(fd_->get(), into.data() + at, count, static_cast<off_t>(at));
    });
  }

  std::shared_ptr<const Descriptor> fd_;
};

// Errors by which the kernel declines to copy between these two files at all
// (other file systems, a file system without the means); the plain write is
// tried instead.
bool IsCopyRefusal(int error) {
  return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP ||
         error == EBADF;
}

class PosixWaveFile : public WaveFile {
 public:
  explicit PosixWaveFile(int fd) : fd_(fd) {}

  // Bytes inside a loaded archive go file to file in the kernel, as far as it
  // will; whatever it leaves (it may refuse, or the archive file may have
  // shrunk since) is written from memory.
  bool WriteAll(std::span<const std::byte> bytes) override {
    std::size_t copied = 0;
    if (const std::optional<ArchiveSpan> source = LoadedArchives::Instance().Locate(bytes))
      copied = CopyInKernel(*source, bytes.size());
    return WriteFromMemory(bytes.subspan(copied));
  }

 private:
  // The bytes copied before the kernel stopped.
  std::size_t CopyInKernel(const ArchiveSpan& source, std::size_t total) {
    auto offset = static_cast<off_t>(source.offset);
    std::size_t done = 0;
    while (done < total) {
      const ssize_t n =
          ::copy_file_range(source.file->get(), &offset, fd_.get(), nullptr, total - done, 0);
      if (n < 0 && errno == EINTR)
        continue;
      if (n <= 0) {
        if (n < 0 && IsCopyRefusal(errno))
          LoadedArchives::Instance().MarkCopyRefused(source.file);
        break;
      }
      done += static_cast<std::size_t>(n);
    }
    return done;
  }

  bool WriteFromMemory(std::span<const std::byte> bytes) {
    return MoveAll(bytes.size(), [&](std::size_t at, std::size_t count) {
      return ::write(fd_.get(), bytes.data() + at, count);
    });
  }

  Descriptor fd_;
};

// Physical memory and swap together: an archive larger than that cannot be
// held, and is refused up front rather than left to the out-of-memory killer.
std::uint64_t MemoryThatCanBeHad() {
  struct sysinfo info = {};
  if (::sysinfo(&info) != 0)
    return std::numeric_limits<std::uint64_t>::max();
  return (std::uint64_t{info.totalram} + info.totalswap) * info.mem_unit;
}

// Address space for the archive, aligned to a huge page; it costs nothing
// until touched, and is replaced by the file's own pages where they can be had.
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
  AdviseHugePages(reinterpret_cast<void*>(aligned), length);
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
  LoadedArchives::Instance().Add(memory, static_cast<std::size_t>(size));
  return ArchiveBuffer(memory, static_cast<std::size_t>(size), ReleaseMapping);
}

std::unique_ptr<WaveFile> CreateWave(const std::string& path,
                                     const std::optional<FileIdentity>& archive) {
  const int fd = OpenWaveForWriting(path, archive);
  if (fd < 0)
    return nullptr;
  return std::make_unique<PosixWaveFile>(fd);
}

}  // namespace tallowmere::posix
