#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tallowmere/platform/process_posix.h"

namespace tallowmere::posix {
namespace {

namespace fs = std::filesystem;

// Where the system cannot tell the executable's path, the name it was started
// by is looked up as a shell looks it up, and a link leads to the name the
// executable bears on disk.
class ExecutableNameFromArgv0Test : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("tallowmere-argv0-" + std::to_string(::getpid()));
    fs::create_directories(dir_ / "bin");
    std::ofstream(dir_ / "bin" / "real-tool") << "#!/bin/sh\n";
    fs::permissions(dir_ / "bin" / "real-tool", fs::perms::owner_all);
    fs::create_symlink("real-tool", dir_ / "bin" / "alias");
    std::ofstream(dir_ / "bin" / "not-executable") << "data";
    fs::permissions(dir_ / "bin" / "not-executable", fs::perms::owner_read);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Path(const std::string& extra = "") const {
    return "/nonexistent-folder:" + (dir_ / "bin").string() + extra;
  }

  fs::path dir_;
};

TEST_F(ExecutableNameFromArgv0Test, PathWithASlashIsTakenAsItIsThroughItsLinks) {
  EXPECT_EQ(ExecutableNameFromArgv0((dir_ / "bin" / "real-tool").string(), nullptr), "real-tool");
  EXPECT_EQ(ExecutableNameFromArgv0((dir_ / "bin" / "alias").string(), Path().c_str()),
            "real-tool");
}

TEST_F(ExecutableNameFromArgv0Test, BareNameIsLookedUpInEachFolderOfPath) {
  EXPECT_EQ(ExecutableNameFromArgv0("alias", Path().c_str()), "real-tool");
  EXPECT_EQ(ExecutableNameFromArgv0("real-tool", Path().c_str()), "real-tool");
}

TEST_F(ExecutableNameFromArgv0Test, NameFoundNowhereOrNotExecutableStaysAsItWasGiven) {
  EXPECT_EQ(ExecutableNameFromArgv0("not-executable", Path().c_str()), "not-executable");
  EXPECT_EQ(ExecutableNameFromArgv0("missing", Path().c_str()), "missing");
  EXPECT_EQ(ExecutableNameFromArgv0("", Path().c_str()), "");  // the report names its own
}

}  // namespace
}  // namespace tallowmere::posix
