#include "e2e_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>

namespace e2e {

std::filesystem::path g_tool;

const std::filesystem::path& ToolPath() { return g_tool; }

TempDir::TempDir() {
  std::random_device random;
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info != nullptr ? info->name() : "test";
  std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
  path_ = std::filesystem::temp_directory_path() /
          ("tallowmere-" + name + "-" + std::to_string(random()));
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  if (testing::Test::HasFailure()) {
    std::cerr << "test files kept in " << path_.string() << "\n";
    return;
  }
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

ToolRun RunIn(const std::filesystem::path& cwd, std::vector<std::string> args) {
  RunOptions options;
  options.tool = ToolPath();
  options.cwd = cwd;
  options.args = std::move(args);
  return RunTool(options);
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> Entries(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string ExtractionOutput(std::string_view archive_shown, std::uint64_t archive_size,
                             std::string_view shown_dir,
                             const std::vector<std::uint64_t>& wave_lengths) {
  std::string out = "Reading archive " + std::string(archive_shown) + "... Done, loaded " +
                    std::to_string(archive_size / 1024) + " kb.\r\n" +
                    "Scanning (this may take up to 5 minutes depending to file size)...\r\n\r\n";
  std::uint64_t total = 0;
  for (std::size_t i = 0; i < wave_lengths.size(); ++i) {
    out += "Writing wave file to " + std::string(shown_dir) + "wave" + std::to_string(i + 1) +
           ".wav... Done, " + std::to_string(wave_lengths[i] / 1024) + " kb.\r\n";
    total += wave_lengths[i];
  }
  out += "\r\nTotal " + std::to_string(wave_lengths.size()) + " files extracted. About " +
         std::to_string(total / 1024) + " kb total size.\r\n\r\n";
  return out;
}

std::string WithSeparator(std::string_view dir) {
  return std::string(dir) + Separator();
}

testing::AssertionResult EndsWithReport(const std::string& text, std::string_view kind,
                                        std::string_view message, std::string_view module) {
  const std::string head = "Exception " + std::string(kind) + " in module " + std::string(module) + " at ";
  const std::string tail = ".\n" + std::string(message) + ".\r\n";
  const std::size_t at = text.rfind(head);
  if (at == std::string::npos)
    return testing::AssertionFailure() << "no report head \"" << head << "\" in:\n" << text;
  const std::string offset = text.substr(at + head.size(), 8);
  if (offset.size() != 8 || offset.find_first_not_of("0123456789ABCDEF") != std::string::npos)
    return testing::AssertionFailure() << "offset is not 8 upper-case hex digits: " << offset;
  if (text.substr(at + head.size() + 8) != tail)
    return testing::AssertionFailure() << "report ends with \"" << text.substr(at + head.size() + 8)
                                       << "\", expected \"" << tail << "\"";
  return testing::AssertionSuccess();
}

}  // namespace e2e
