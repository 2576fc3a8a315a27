// The tool as it ships, except that it reads archives 64 bytes at a time: the
// end-to-end tests run on it too, so that every archive they make spans many
// windows, with headers across their edges and waves copied window by window
// where the kernel does not copy them.

#include "tallowmere/cli/run_driver.h"
#include "tallowmere/system/platform.h"

int main(int argc, char** argv) {
  tallowmere::PlatformOptions options;
  options.longest_read = 64;
  const std::unique_ptr<tallowmere::Platform> platform =
      tallowmere::CreatePlatform(argc, argv, options);
  return tallowmere::RunProcess(*platform);
}
