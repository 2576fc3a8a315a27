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
  const CopiedInSystem result = CopyInKernel(files.from.get(), 1001, files.to.get(), 150001);
  EXPECT_FALSE(result.stop);
  EXPECT_EQ(result.bytes, 150001u);
  EXPECT_TRUE(files.Wave() == files.archive.substr(1001, 150001));
}

// The kernel copies nothing into a file open for appending: declined, nothing
// written, so that the window copies it all.
TEST(KernelCopy, DeclinesWhereTheKernelCannotCopy) {
  Files files(O_APPEND);
  const CopiedInSystem result = CopyInKernel(files.from.get(), 1001, files.to.get(), 5000);
  ASSERT_TRUE(result.stop);
  EXPECT_EQ(result.stop->kind, FailureKind::kDeclined);
  EXPECT_EQ(result.bytes, 0u);
  EXPECT_EQ(files.Wave(), "");
}

// The archive ends before the range does (another program cut it): the copy
// stops early with every byte up to the end written, and what the copy by
// hand will confirm.
TEST(KernelCopy, StopsEarlyWhereTheArchiveEnds) {
  Files files;
  const CopiedInSystem result = CopyInKernel(files.from.get(), 190000, files.to.get(), 50000);
  ASSERT_TRUE(result.stop);
  EXPECT_EQ(result.stop->kind, FailureKind::kCutShort);
  EXPECT_EQ(result.bytes, 10000u);
  EXPECT_TRUE(files.Wave() == files.archive.substr(190000));
}

}  // namespace
}  // namespace tallowmere::posix
