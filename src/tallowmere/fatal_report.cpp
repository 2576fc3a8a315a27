#include "tallowmere/fatal_report.h"

#include "tallowmere/lines.h"
#include "tallowmere/shown_value.h"

namespace tallowmere {
namespace {

// The message may carry a path, and the module name is the file's: both are
// values from outside.
std::string ReportText(const Exception& failure, ProcessInfo& process, bool on_console) {
  return FormatFailureReport(failure.KindName(), Shown(process.ModuleName(), on_console),
                             process.ModuleOffset(failure.RaiseAddress()),
                             Shown(failure.Message(), on_console));
}

}  // namespace

int ReportFatalFailure(const Exception& failure, ProcessInfo& process, console::Console& console,
                       console::OutputDevice& std_error) {
  if (!process.ShouldReportFailure())
    throw;
  // Before the report, so that nothing follows it on standard output.
  console::SetCursorVisible(console, true);
  console::ScreenBufferInfo info;
  const bool on_console = console.host.GetScreenBufferInfo(&info);
  console.out.WriteLineUnchecked(ReportText(failure, process, on_console));
  if (console.out.CloseUnchecked() != 0) {
    // Standard output could not take the report: it goes whole to standard
    // error, so that a failed run never ends in silence.
    const console::OutputKind kind = std_error.Open();
    if (kind != console::OutputKind::kUnusable) {
      std_error.Write(ReportText(failure, process, kind == console::OutputKind::kCharacter) +
                      "\r\n");
    }
  }
  return 1;
}

}  // namespace tallowmere
