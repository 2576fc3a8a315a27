#include <gtest/gtest.h>

#include <filesystem>
#include <string_view>

namespace e2e {
extern std::filesystem::path g_tool;
}

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  e2e::g_tool = TALLOWMERE_TOOL_PATH;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // The same tests on the build that reads archives through a small window.
    if (arg == "--small-window")
      e2e::g_tool = TALLOWMERE_SMALL_WINDOW_TOOL_PATH;
    if (arg.substr(0, 7) == "--tool=")
      e2e::g_tool = std::filesystem::absolute(std::filesystem::path(arg.substr(7)));
  }
  return RUN_ALL_TESTS();
}
