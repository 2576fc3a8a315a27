#include "tallowmere/failure/fatal_report.h"

#include "tallowmere/text/lines.h"
#include "tallowmere/text/shown_value.h"
#include "tallowmere/text/texts.h"

namespace tallowmere {
namespace {

// The message may carry a path, and the module name is the file's: both are
// values from outside.
std::string ReportText(const Failure& failure, ProcessInfo& process, bool on_console) {
  std::string module = process.ModuleName();
  if (module.empty())
    module = texts::kDefaultModuleName;
  return FormatFailureReport(KindName(failure.kind), Shown(module, on_console),
                             process.ModuleOffset(failure.place),
                             Shown(MessageOf(failure), on_console));
}

}  // namespace

int ReportFatalFailure(const Failure& failure, ProcessInfo& process, console::Console& console,
                       console::OutputDevice& std_error) {
  if (!process.ShouldReportFailure())
    throw ThrownFailure(failure);
  // Before the report, so that nothing follows it on standard output.
  console.host.ShowCursor(true);
  const bool on_console = console.host.IsConsole();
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
