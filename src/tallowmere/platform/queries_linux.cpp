// What only Linux tells: the process's memory use and its control group's
// limit (/proc/self/status, /proc/self/cgroup), the executable's path
// (/proc/self/exe), a file system's kind (fstatfs), the room left before
// write-back (/proc/sys/vm, /proc/meminfo), how near its end ext4 allocates
// each write as it comes (/sys/fs/ext4), the advice that a file is read in
// order (posix_fadvise, which macOS lacks), and how much of a file is in the
// page cache (mincore). queries_none.cpp
// stands in for it where the build has only plain POSIX calls.
#include <fcntl.h>
#include <limits.h>
#include <linux/magic.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tallowmere/platform/files_posix.h"
#include "tallowmere/platform/kernel_copy_posix.h"
#include "tallowmere/platform/process_posix.h"

namespace tallowmere::posix {
namespace {

std::optional<std::uint64_t> Number(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end == text.data())
    return std::nullopt;
  return value;
}

std::vector<std::string> Lines(const std::string& path) {
  std::ifstream file(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);)
    lines.push_back(line);
  return lines;
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos)
      return parts;
    text.remove_prefix(at + 1);
  }
}

bool Contains(const std::vector<std::string_view>& list, std::string_view item) {
  for (std::string_view entry : list) {
    if (entry == item)
      return true;
  }
  return false;
}

// The CPUs the kernel makes room for, online or not ("0-14" in
// /sys/devices/system/cpu/possible); those configured where it cannot be read.
std::uint64_t PossibleCpus() {
  const std::vector<std::string> lines = Lines("/sys/devices/system/cpu/possible");
  if (!lines.empty()) {
    const std::string_view last = Split(Split(lines.front(), ',').back(), '-').back();
    if (const std::optional<std::uint64_t> highest = Number(last))
      return *highest + 1;
  }
  const long configured = ::sysconf(_SC_NPROCESSORS_CONF);
  return configured > 0 ? static_cast<std::uint64_t>(configured) : 1;
}

// "VmRSS:    1234 kB" in /proc/self/status, in bytes.
std::uint64_t StatusBytes(const std::vector<std::string>& status, std::string_view key) {
  for (std::string_view line : status) {
    if (line.substr(0, key.size()) != key || line.size() <= key.size() || line[key.size()] != ':')
      continue;
    line.remove_prefix(key.size() + 1);
    line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
    return Number(line).value_or(0) * 1024;
  }
  return 0;
}

// The bytes written to the ext4 file system of `fd` and not yet allocated
// (/sys/fs/ext4/DEVICE/delayed_allocation_blocks, DEVICE as /sys/dev/block
// names it); where that cannot be read, every page of the page cache not yet
// on disk, dirty or being written back.
std::uint64_t DirtyBytes(int fd, std::uint64_t block_bytes) {
  struct stat st = {};
  if (::fstat(fd, &st) == 0) {
    char device[PATH_MAX];
    const std::string link = "/sys/dev/block/" + std::to_string(major(st.st_dev)) + ":" +
                             std::to_string(minor(st.st_dev));
    const ssize_t length = ::readlink(link.c_str(), device, sizeof device - 1);
    if (length > 0) {
      const std::string_view name = Split({device, static_cast<std::size_t>(length)}, '/').back();
      const std::vector<std::string> blocks =
          Lines("/sys/fs/ext4/" + std::string(name) + "/delayed_allocation_blocks");
      if (!blocks.empty()) {
        if (const std::optional<std::uint64_t> count = Number(blocks[0]))
          return *count * block_bytes;
      }
    }
  }
  const std::vector<std::string> meminfo = Lines("/proc/meminfo");
  return StatusBytes(meminfo, "Dirty") + StatusBytes(meminfo, "Writeback");
}

// A hierarchy of control groups: where it is mounted, and the process's
// group in it.
struct Hierarchy {
  std::string mount_point;
  std::string group_directory;
};

// The memory hierarchies the process is in: the unified one (memory.max) and
// the version 1 memory controller (memory.limit_in_bytes), whichever exist.
std::vector<std::pair<Hierarchy, const char*>> MemoryHierarchies() {
  std::string unified_group;
  std::string memory_group;
  bool in_unified = false;
  bool in_memory = false;
  for (const std::string& line : Lines("/proc/self/cgroup")) {
    // "ID:CONTROLLERS:PATH"; the unified hierarchy is "0::PATH".
    const std::size_t first = line.find(':');
    const std::size_t second = line.find(':', first + 1);
    if (first == std::string::npos || second == std::string::npos)
      continue;
    const std::string_view controllers(line.data() + first + 1, second - first - 1);
    const std::string path = line.substr(second + 1);
    if (line.substr(0, first) == "0" && controllers.empty()) {
      unified_group = path;
      in_unified = true;
    } else if (Contains(Split(controllers, ','), "memory")) {
      memory_group = path;
      in_memory = true;
    }
  }
  std::vector<std::pair<Hierarchy, const char*>> found;
  for (const std::string& line : Lines("/proc/self/mountinfo")) {
    // "ID PARENT MAJOR:MINOR ROOT MOUNT_POINT OPTIONS ... - TYPE SOURCE SUPER_OPTIONS"
    const std::size_t dash = line.find(" - ");
    if (dash == std::string::npos)
      continue;
    const std::vector<std::string_view> fields = Split(std::string_view(line).substr(0, dash), ' ');
    const std::vector<std::string_view> tail = Split(std::string_view(line).substr(dash + 3), ' ');
    if (fields.size() < 5 || tail.size() < 3)
      continue;
    const std::string_view root = fields[3];
    const std::string mount_point(fields[4]);
    const auto directory = [&](const std::string& group) {
      // Inside a container the mount's root is the group's own path or above it.
      std::string_view relative = group;
      if (root != "/" && relative.substr(0, root.size()) == root)
        relative.remove_prefix(root.size());
      return mount_point + std::string(relative);
    };
    if (tail[0] == "cgroup2" && in_unified) {
      found.push_back({{mount_point, directory(unified_group)}, "memory.max"});
    } else if (tail[0] == "cgroup" && in_memory && Contains(Split(tail[2], ','), "memory")) {
      found.push_back({{mount_point, directory(memory_group)}, "memory.limit_in_bytes"});
    }
  }
  return found;
}

// The smallest limit in `file_name` from the group's directory up to the
// hierarchy's root: a group's memory counts against every group above it.
std::optional<std::uint64_t> SmallestLimit(const Hierarchy& hierarchy, const char* file_name) {
  std::optional<std::uint64_t> smallest;
  std::string directory = hierarchy.group_directory;
  for (;;) {
    std::ifstream file(directory + "/" + file_name);
    std::string text;
    // "max" where the unified hierarchy sets no limit.
    if (file >> text) {
      if (const std::optional<std::uint64_t> limit = Number(text))
        smallest = smallest ? std::min(*smallest, *limit) : *limit;
    }
    if (directory.size() <= hierarchy.mount_point.size())
      return smallest;
    const std::size_t slash = directory.rfind('/');
    if (slash == std::string::npos || slash < hierarchy.mount_point.size())
      return smallest;
    directory.resize(slash);
  }
}

// Not every kernel header names them all.
constexpr unsigned long kTracefsMagic = 0x74726163;
constexpr unsigned long kConfigfsMagic = 0x62656570;
constexpr unsigned long kSecurityfsMagic = 0x73636673;

// sysfs says 4,096 bytes for a file that holds 23; proc says 0 or the size of
// a page.
constexpr unsigned long kMadeUp[] = {
    PROC_SUPER_MAGIC, SYSFS_MAGIC,      DEBUGFS_MAGIC,      kTracefsMagic,
    kConfigfsMagic,   kSecurityfsMagic, CGROUP_SUPER_MAGIC, CGROUP2_SUPER_MAGIC,
};

}  // namespace

MemoryUse CurrentMemoryUse() {
  const std::vector<std::string> status = Lines("/proc/self/status");
  return {StatusBytes(status, "VmRSS"), StatusBytes(status, "VmSize"),
          StatusBytes(status, "VmData")};
}

std::optional<std::uint64_t> ControlGroupMemoryLimit() {
  std::optional<std::uint64_t> smallest;
  for (const auto& [hierarchy, file_name] : MemoryHierarchies()) {
    if (const std::optional<std::uint64_t> limit = SmallestLimit(hierarchy, file_name))
      smallest = smallest ? std::min(*smallest, *limit) : *limit;
  }
  return smallest;
}

// The kernel starts writing dirty pages back once they pass
// dirty_background_bytes, or else dirty_background_ratio percent of the memory
// that can hold them (about what MemAvailable counts; the control group's
// limit where it is smaller).
std::optional<std::uint64_t> RoomBeforeWriteBack() {
  const std::vector<std::string> bytes = Lines("/proc/sys/vm/dirty_background_bytes");
  const std::vector<std::string> ratio = Lines("/proc/sys/vm/dirty_background_ratio");
  const std::vector<std::string> meminfo = Lines("/proc/meminfo");
  if (bytes.empty() || ratio.empty() || meminfo.empty())
    return std::nullopt;
  std::uint64_t threshold = Number(bytes[0]).value_or(0);
  if (threshold == 0) {
    std::uint64_t memory = StatusBytes(meminfo, "MemAvailable");
    if (const std::optional<std::uint64_t> limit = ControlGroupMemoryLimit())
      memory = std::min(memory, *limit);
    threshold = memory / 100 * Number(ratio[0]).value_or(0);
  }
  const std::uint64_t waiting = StatusBytes(meminfo, "Dirty") + StatusBytes(meminfo, "Writeback");
  return threshold > waiting ? threshold - waiting : 0;
}

bool ContentsMadeUpWhenRead(int fd) {
  struct statfs info = {};
  if (::fstatfs(fd, &info) != 0)
    return false;
  const auto type = static_cast<unsigned long>(info.f_type);
  return std::find(std::begin(kMadeUp), std::end(kMadeUp), type) != std::end(kMadeUp);
}

// A wave of the largest size a RIFF header can give.
constexpr std::uint64_t kPlentyBeforeTheEnd = std::uint64_t{4} << 30;

// ext4 stops delaying allocation once its free blocks come within half
// again of the blocks still to be allocated (the dirty ones), or within its
// watermark of them: 4 times its counters' batch (at least 32, else twice the
// CPUs) for each CPU the kernel can have (ext4_nonda_switch). The watermark
// grows with the CPUs: 256 blocks on 2 of them, 1,920 on 15. Every byte
// written is taken to stay dirty until the end is reached.
std::optional<std::uint64_t> RoomBeforeAllocatingAsWritten(int fd) {
  struct statfs info = {};
  if (::fstatfs(fd, &info) != 0)
    return std::nullopt;
  const std::uint64_t room =
      std::uint64_t{info.f_bavail} * static_cast<std::uint64_t>(info.f_frsize);
  if (static_cast<unsigned long>(info.f_type) != EXT4_SUPER_MAGIC)
    return room;
  // Both fixed while the system runs: asked once, not for each wave.
  static const std::uint64_t cpus = PossibleCpus();
  static const std::uint64_t memory = PhysicalMemory();
  const std::uint64_t batch = std::max<std::uint64_t>(32, 2 * cpus);
  const std::uint64_t watermark = 4 * batch * cpus * static_cast<std::uint64_t>(info.f_frsize);
  // With `written` more bytes dirty: 2 (room - written) >= 3 (dirty + written),
  // and room - written >= dirty + written + watermark.
  const auto before_end = [&](std::uint64_t dirty) {
    const auto less = [](std::uint64_t a, std::uint64_t b) { return a > b ? a - b : 0; };
    return std::min(less(2 * room, 3 * dirty) / 5, less(room, dirty + watermark) / 2);
  };
  // Were all the memory dirty, what is left would still hold the largest
  // wave: far from the end, nothing more is read for each wave.
  const std::uint64_t at_least = before_end(std::min(memory, room));
  if (at_least >= kPlentyBeforeTheEnd)
    return at_least;
  return before_end(DirtyBytes(fd, static_cast<std::uint64_t>(info.f_frsize)));
}

void AdviseReadInOrder(int fd) {
  // Advice only: a file that takes none is read as it would have been.
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
}

// A mapping that is never touched, so that asking which of its pages are in
// memory reads none of them; 64 pages spread over the file tell.
std::optional<bool> MostlyInPageCache(int fd, std::uint64_t size) {
  const long page = ::sysconf(_SC_PAGESIZE);
  if (size == 0 || page <= 0 || size > std::numeric_limits<std::size_t>::max())
    return std::nullopt;
  const auto length = static_cast<std::size_t>(size);
  void* const mapping = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, fd, 0);
  if (mapping == MAP_FAILED)
    return std::nullopt;
  const auto page_bytes = static_cast<std::uint64_t>(page);
  const std::uint64_t pages = (size + page_bytes - 1) / page_bytes;
  const std::uint64_t spots = std::min<std::uint64_t>(64, pages);
  std::uint64_t resident = 0;
  bool told = true;
  for (std::uint64_t i = 0; i < spots && told; ++i) {
    const std::uint64_t at = i * pages / spots * page_bytes;
    unsigned char in_memory = 0;
    told = ::mincore(static_cast<char*>(mapping) + at, page_bytes, &in_memory) == 0;
    resident += in_memory & 1;
  }
  ::munmap(mapping, length);
  if (!told)
    return std::nullopt;
  return 2 * resident > spots;
}

std::optional<std::string> ExecutablePathFromSystem() {
  char path[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0)
    return std::nullopt;
  std::string_view link(path, static_cast<std::size_t>(n));
  // The kernel marks a binary that was replaced or removed since it started.
  constexpr std::string_view kDeleted = " (deleted)";
  if (link.ends_with(kDeleted))
    link.remove_suffix(kDeleted.size());
  return std::string(link);
}

}  // namespace tallowmere::posix
