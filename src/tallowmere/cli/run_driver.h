#ifndef TALLOWMERE_CLI_RUN_DRIVER_H_
#define TALLOWMERE_CLI_RUN_DRIVER_H_

#include <string>
#include <vector>

#include "_console/console_ops.h"
#include "tallowmere/cli/path_rules.h"
#include "tallowmere/system/clock.h"
#include "tallowmere/system/file_system.h"
#include "tallowmere/system/platform.h"
#include "tallowmere/write/wave_sequence.h"

namespace tallowmere {

/// The tool's run on `args`, the arguments after the program's name: console
/// set-up, banner, then the usage screen, a coded error or the extraction.
/// Returns the exit status of these ends (2 after a coded error, 0 otherwise),
/// or the failure that ends the run otherwise, a failed write to standard
/// output excepted, which is thrown (failure.h says why) unless it is that of
/// a list whose reader has gone (kReaderGone). Waves are written as `writing`
/// says.
Result<int> RunTool(const std::vector<std::string>& args, const PathStyle& paths, FileSystem& files,
                    Clock& clock, console::Console& console, const WaveWriting& writing = {});

/// The whole process: the run, with every failure it meets ending in the fatal
/// report, its waves written as `writing` says on the platform's threads,
/// then, in a window that closes with the process, a key awaited. Returns the
/// exit status.
int RunProcess(Platform& platform, WaveWriting writing = {});

}  // namespace tallowmere

#endif  // TALLOWMERE_CLI_RUN_DRIVER_H_
