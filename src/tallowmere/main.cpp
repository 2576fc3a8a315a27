/*
 * Creates the platform from the program's arguments and returns RunProcess's result as exit
 * status.
 */
#include "tallowmere/platform/platform.h"
#include "tallowmere/run_driver.h"

int main(int argc, char** argv) {
  const std::unique_ptr<tallowmere::Platform> platform =
      tallowmere::CreatePlatform(argc, argv, tallowmere::PlatformOptions{});
  return tallowmere::RunProcess(*platform);
}
