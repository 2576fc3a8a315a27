/*
 * Builds the platform with default options and returns RunProcess's status as the exit code.
 */
#include "tallowmere/cli/run_driver.h"
#include "tallowmere/system/platform.h"

int main(int argc, char** argv) {
  const std::unique_ptr<tallowmere::Platform> platform =
      tallowmere::CreatePlatform(argc, argv, tallowmere::PlatformOptions{});
  return tallowmere::RunProcess(*platform);
}
