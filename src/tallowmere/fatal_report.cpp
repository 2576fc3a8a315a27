#include "tallowmere/fatal_report.h"

#include "tallowmere/lines.h"

namespace tallowmere {

int ReportFatalFailure(const Exception& failure, ProcessInfo& process, console::Console& console) {
  if (!process.ShouldReportFailure())
    throw;
  // Before the report, so that nothing follows it on standard output.
  console::SetCursorVisible(console, true);
  const std::string report =
      FormatFailureReport(failure.KindName(), process.ModuleName(),
                          process.ModuleOffset(failure.RaiseAddress()), failure.Message());
  console.out.WriteLineUnchecked(report);
  console.out.Close();
  return 1;
}

}  // namespace tallowmere
