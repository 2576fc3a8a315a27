#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "support/files.h"
#include "support/riff_bytes.h"
#include "support/temp_folder.h"
#include "tallowmere/platform/fd_posix.h"
#include "tallowmere/platform/kernel_copy_posix.h"

namespace tallowmere::posix {
namespace {

using test_support::Numbered;
using test_support::ReadFile;
using test_support::TempFolder;
using test_support::WriteFile;

struct Files {
  TempFolder dir;
  std::string archive = Numbered(200000);
  Fd from, to;

  explicit Files(int wave_flags = 0) {
    WriteFile(dir / "a.ras", archive);
    from = Fd(::open((dir / "a.ras").c_str(), O_RDONLY | O_CLOEXEC));
    to = Fd(::open((dir / "w.wav").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | wave_flags, 0644));
  }
  std::string Wave() const { return ReadFile(dir / "w.wav"); }
};

TEST(KernelCopy, CopiesTheRangeByteForByte) {
  Files files;
  const KernelCopyResult result = CopyInKernel(files.from.get(), 1001, files.to.get(), 150001);
  EXPECT_EQ(result.stop, KernelCopyStop::kDone);
  EXPECT_EQ(result.copied, 150001u);
  EXPECT_TRUE(files.Wave() == files.archive.substr(1001, 150001));
}

// The kernel copies nothing into a file open for appending: refused, nothing
// written, so that the window copies it all.
TEST(KernelCopy, RefusesWhereTheKernelCannotCopy) {
  Files files(O_APPEND);
  const KernelCopyResult result = CopyInKernel(files.from.get(), 1001, files.to.get(), 5000);
  EXPECT_EQ(result.stop, KernelCopyStop::kRefused);
  EXPECT_EQ(result.copied, 0u);
  EXPECT_EQ(files.Wave(), "");
}

// The archive ends before the range does (another program cut it): the copy
// stops early with every byte up to the end written.
TEST(KernelCopy, StopsEarlyWhereTheArchiveEnds) {
  Files files;
  const KernelCopyResult result = CopyInKernel(files.from.get(), 190000, files.to.get(), 50000);
  EXPECT_EQ(result.stop, KernelCopyStop::kStopped);
  EXPECT_EQ(result.copied, 10000u);
  EXPECT_TRUE(files.Wave() == files.archive.substr(190000));
}

}  // namespace
}  // namespace tallowmere::posix
