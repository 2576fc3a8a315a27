#ifndef TALLOWMERE_TESTS_SUPPORT_TEMP_FOLDER_H_
#define TALLOWMERE_TESTS_SUPPORT_TEMP_FOLDER_H_

#include <filesystem>
#include <string_view>

namespace test_support {

/// A fresh folder for one test, under the system's temporary folder and named
/// after the test. It is removed when the object goes, unless the test failed:
/// then it stays for inspection and its path goes to standard error. Only in
/// test programs built with GoogleTest, which says whether the test failed.
class TempFolder {
 public:
  TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder();

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

}  // namespace test_support

#endif  // TALLOWMERE_TESTS_SUPPORT_TEMP_FOLDER_H_
