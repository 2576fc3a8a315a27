/*
 * Gives a test its own folder: the constructor creates a path from the cleaned test name and a
 * random number, and the destructor deletes the tree or, after a failure, leaves it.
 */
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <iostream>
#include <random>
#include <string>
#include <system_error>

namespace test_support {
namespace {

// The running test's name, in characters any file system takes.
std::string TestName() {
  const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info != nullptr ? info->name() : "test";
  // A parameterized test's name holds a slash, which would otherwise nest folders.
  std::replace_if(
      name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); },
      '_');
  return name;
}

}  // namespace

TempFolder::TempFolder() {
  std::random_device random;
  path_ = std::filesystem::temp_directory_path() /
          ("tallowmere-" + TestName() + "-" + std::to_string(random()));
  std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
  if (testing::Test::HasFailure()) {
    std::cerr << "test files kept in " << path_.string() << "\n";
    return;
  }
  // With an error code a failed removal doesn't throw, which would end the program in a
  // destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace test_support
