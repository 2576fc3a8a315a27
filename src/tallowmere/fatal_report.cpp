#include "tallowmere/fatal_report.h"

#include "tallowmere/failure_report.h"

namespace tallowmere {

int ReportFatalFailure(const Exception& failure, Platform& platform, console::Console& console) {
  if (!platform.ShouldReportFailure())
    throw;
  // Before the report, so that nothing follows it on standard output.
  console::SetCursorVisible(console, true);
  const std::string report =
      FormatFailureReport(failure.KindName(), platform.ModuleName(),
                          platform.ModuleOffset(failure.RaiseAddress()), failure.Message());
  console.out.WriteLineUnchecked(report);
  console.out.Close();
  return 1;
}

}  // namespace tallowmere
