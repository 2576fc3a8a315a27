// The tool as it ships, except that it writes each wave before the scan goes
// on: what the end-to-end tests hold the waves written at once to, under
// faults of the real system.

#include "tallowmere/cli/run_driver.h"
#include "tallowmere/system/platform.h"

int main(int argc, char** argv) {
  const std::unique_ptr<tallowmere::Platform> platform =
      tallowmere::CreatePlatform(argc, argv, tallowmere::PlatformOptions{});
  tallowmere::WaveWriting writing;
  writing.waves_in_flight = 1;
  return tallowmere::RunProcess(*platform, writing);
}
