#include <linux/magic.h>
#include <sys/vfs.h>

#include <algorithm>
#include <iterator>

#include "tallowmere/platform/made_up_contents_posix.h"

namespace tallowmere::posix {
namespace {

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

bool ContentsMadeUpWhenRead(int fd) {
  struct statfs info = {};
  if (::fstatfs(fd, &info) != 0)
    return false;
  const auto type = static_cast<unsigned long>(info.f_type);
  return std::find(std::begin(kMadeUp), std::end(kMadeUp), type) != std::end(kMadeUp);
}

}  // namespace tallowmere::posix
