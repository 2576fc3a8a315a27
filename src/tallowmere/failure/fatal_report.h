#ifndef TALLOWMERE_FAILURE_FATAL_REPORT_H_
#define TALLOWMERE_FAILURE_FATAL_REPORT_H_

#include "_console/console_ops.h"
#include "_console/output_device.h"
#include "tallowmere/failure/failure.h"
#include "tallowmere/system/process_info.h"

namespace tallowmere {

/// Ends the run for a failure nothing else handled: brings the cursor back,
/// writes the two-line report where the cursor stands, writes out what standard
/// output still holds and returns exit status 1. When standard output cannot
/// take the report, `std_error` gets it. The console is not released. When a
/// debugger should have the failure, it is thrown for it instead.
int ReportFatalFailure(const Failure& failure, ProcessInfo& process, console::Console& console,
                       console::OutputDevice& std_error);

}  // namespace tallowmere

#endif  // TALLOWMERE_FAILURE_FATAL_REPORT_H_
