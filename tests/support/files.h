#ifndef TALLOWMERE_TESTS_SUPPORT_FILES_H_
#define TALLOWMERE_TESTS_SUPPORT_FILES_H_

#include <filesystem>
#include <string>
#include <string_view>

namespace test_support {

/// The whole of the file at `path`, byte for byte; empty when it cannot be
/// read.
std::string ReadFile(const std::filesystem::path& path);

/// Makes the file at `path` hold exactly `bytes`.
void WriteFile(const std::filesystem::path& path, std::string_view bytes);

}  // namespace test_support

#endif  // TALLOWMERE_TESTS_SUPPORT_FILES_H_
