#include "tallowmere/cli/run_driver.h"

#include <new>
#include <optional>
#include <variant>

#include "tallowmere/cli/command_line.h"
#include "tallowmere/cli/options.h"
#include "tallowmere/cli/run_state.h"
#include "tallowmere/cli/window_hold.h"
#include "tallowmere/failure/failure.h"
#include "tallowmere/failure/fatal_report.h"
#include "tallowmere/list/list_waves.h"
#include "tallowmere/system/thread_starter.h"
#include "tallowmere/text/lines.h"
#include "tallowmere/text/shown_value.h"
#include "tallowmere/text/texts.h"
#include "tallowmere/write/extract_waves.h"

namespace tallowmere {
namespace {

using console::Console;

void PrintBanner(Console& console) {
  for (std::string_view line : texts::kBanner)
    console::WriteCentered(console, line, console::kGreen);
  console.out.WriteLine({});
}

void PrintUsage(Console& console) {
  console.out.WriteLine(texts::kUsage);
  console.out.WriteLine({});
  console.out.WriteLine(texts::kExample);
  console.out.WriteLine({});
  console.out.WriteLine({});
  console::WriteCentered(console, texts::kErrorCodesHeading, console::kGreen);
  console.out.WriteLine({});
  for (std::size_t i = 0; i < std::size(texts::kErrorCodeLabels); ++i) {
    console::WriteColored(console, texts::kErrorCodeLabels[i], console::kBrightYellow,
                          console::LineEnd::kStaysOnLine);
    console.out.WriteLine(texts::kErrorCodeDescriptions[i]);
  }
  console.out.WriteLine({});
  console.out.WriteLine({});
  console::WriteCentered(console, texts::kInformationHeading, console::kGreen);
  console.out.WriteLine({});
  console.out.WriteLine(texts::kIndent);
  console.out.WriteLine(texts::kIndent);
  console.out.WriteLine({});
  console.out.WriteLine(texts::kNoSupport);
  console.out.WriteLine(texts::kMayRevise);
  console.out.WriteLine({});
  console.out.WriteLine(texts::kIndent);
  console.out.WriteLine({});
  console.out.WriteLine(texts::kSourceOnDemand);
  console.out.WriteLine({});
  console::WriteColored(console, texts::kAuthorName, console::kMagenta,
                        console::LineEnd::kEndsLine);
  console::WriteColored(console, texts::kAuthorContact, console::kMagenta,
                        console::LineEnd::kEndsLine);
}

void ReportError(Console& console, std::string_view heading, std::string_view detail) {
  console::WriteColored(console, heading, console::kBrightRed, console::LineEnd::kEndsLine);
  console::WriteColored(console, detail, console::kBrightRed, console::LineEnd::kEndsLine);
}

// The checks of the archive: its extension, then its existence. False once
// one of them has reported its coded error.
bool CheckArchive(const RunState& run, const PathStyle& paths, FileSystem& files,
                  Console& console) {
  if (ExtensionOf(run.archive_path, paths) != texts::kArchiveExtension) {
    ReportError(console, texts::kError01, NotRasFileDetail(Shown(console.host, run.archive_path)));
    return false;
  }
  if (!files.FileExists(run.archive_path)) {
    ReportError(console, texts::kError02,
                FileNotFoundDetail(Shown(console.host, run.archive_path)));
    return false;
  }
  return true;
}

// The checks before extraction, in this order: the archive's extension, its
// existence, then the output directory, found or else made. False once one of
// them has reported its coded error.
bool CheckArguments(const RunState& run, const PathStyle& paths, FileSystem& files,
                    Console& console) {
  if (!CheckArchive(run, paths, files, console))
    return false;
  const std::optional<std::string>& directory = run.directory;
  if (directory && !files.DirectoryExists(*directory) && !files.MakeDirectory(*directory)) {
    ReportError(console, texts::kError03,
                CannotCreateDirectoryDetail(Shown(console.host, *directory)));
    return false;
  }
  return true;
}

void PrintOptions(Console& console) {
  console.out.WriteLine({});
  console.out.WriteLine({});
  console::WriteCentered(console, texts::kOptionsHeading, console::kGreen);
  console.out.WriteLine({});
  for (std::string_view line : texts::kOptionLines)
    console.out.WriteLine(line);
}

// How a run or a list that got past the checks ended.
enum class Outcome {
  kDone,
  kCodedError,
  // --only named waves past the archive's last: the others are written (or
  // listed), then those are named, as a copy names the sources it lacks.
  kLackingWaves,
};

// False when `only` names no wave past the archive's `archive_waves`; else
// says which, after everything else, in red.
bool ReportLackingWaves(const WaveSet& only, std::uint64_t archive_waves, Console& console) {
  const WaveSet lacking = only.Above(archive_waves);
  if (lacking.IsEmpty())
    return false;
  ReportError(console, texts::kLackingWaves, LackingWavesDetail(lacking.Text(), archive_waves));
  return true;
}

// A list shows no banner, only the checks of the archive and the list; it
// neither tests nor makes the output directory, whose name it only shows.
Result<Outcome> CheckAndList(const Options& options, const PathStyle& paths, FileSystem& files,
                             Clock& clock, Console& console, ThreadStarter& threads) {
  const RunState run = ParseRunState(options.arguments, paths);
  if (!CheckArchive(run, paths, files, console))
    return Outcome::kCodedError;
  const ListStyle style = options.json ? ListStyle::kJson : ListStyle::kTable;
  Result<ListTotals> totals = ListWaves(run.archive_path, run.wave_prefix, options.only, style,
                                        files, clock, console, threads);
  if (!totals)
    return std::move(totals.failure());
  if (totals->lacking.empty())
    return Outcome::kDone;
  // JSON Lines stay JSON: their totals name the waves lacking.
  if (style != ListStyle::kJson)
    ReportLackingWaves(options.only, totals->archive_waves, console);
  return Outcome::kLackingWaves;
}

Result<Outcome> CheckAndExtract(const Options& options, const PathStyle& paths, FileSystem& files,
                                Clock& clock, Console& console, const WaveWriting& writing) {
  PrintBanner(console);
  const RunState run = ParseRunState(options.arguments, paths);
  if (!CheckArguments(run, paths, files, console))
    return Outcome::kCodedError;
  Result<ExtractionTotals> totals = ExtractWaves(run.archive_path, run.wave_prefix, files, clock,
                                                 console, writing, kTitleSlice, options.only);
  if (!totals)
    return std::move(totals.failure());
  return ReportLackingWaves(options.only, totals->archive_waves, console) ? Outcome::kLackingWaves
                                                                          : Outcome::kDone;
}

// A coded error is a failure to a script or a batch file too, and so are waves
// --only names that the archive lacks; status 1 is the fatal report's.
constexpr int kCodedErrorStatus = 2;

// The end of every run that got past the checks: the cursor and the last
// block, or the run's failure, reported with the console as it stands. A
// user's terminal is never left without a cursor. The last block can fail
// like any other: its report still needs the console, which the platform holds
// until the run is over.
Result<int> EndRun(Result<Outcome> outcome, Console& console) {
  if (!outcome)
    return std::move(outcome.failure());
  console.host.ShowCursor(true);
  console.out.Close();
  return *outcome == Outcome::kDone ? 0 : kCodedErrorStatus;
}

Result<int> ShowUsage(Request request, Console& console) {
  console.host.SetTitle(texts::kTitle);
  console.host.ShowCursor(false);
  PrintBanner(console);
  PrintUsage(console);
  if (request == Request::kHelp)
    PrintOptions(console);
  return EndRun(Outcome::kDone, console);
}

Result<int> Extract(const Options& options, const PathStyle& paths, FileSystem& files, Clock& clock,
                    Console& console, const WaveWriting& writing) {
  console.host.SetTitle(texts::kTitle);
  console.host.ShowCursor(false);
  return EndRun(CheckAndExtract(options, paths, files, clock, console, writing), console);
}

// A list leaves the title to the scan's progress.
Result<int> List(const Options& options, const PathStyle& paths, FileSystem& files, Clock& clock,
                 Console& console, ThreadStarter& threads) {
  console.host.ShowCursor(false);
  return EndRun(CheckAndList(options, paths, files, clock, console, threads), console);
}

}  // namespace

Result<int> RunTool(const std::vector<std::string>& args, const PathStyle& paths, FileSystem& files,
                    Clock& clock, Console& console, const WaveWriting& writing) {
  const Request request = RequestOf(args, paths.slash_help);
  if (request == Request::kVersion) {
    // One line for scripts and package checks: no title, no cursor, no banner.
    console.out.WriteLine(VersionLine());
    console.out.Close();
    return 0;
  }
  std::optional<Options> options;
  if (!args.empty() && request == Request::kRun) {
    auto read = ReadOptions(args);
    if (const auto* error = std::get_if<UsageError>(&read)) {
      // Before anything else is shown or touched: the command line is wrong.
      ReportError(console, texts::kUsageError,
                  UsageErrorDetail(error->detail, Shown(console.host, error->value)));
      console.out.Close();
      return kCodedErrorStatus;
    }
    options = std::get<Options>(std::move(read));
  }

  if (!options)
    return ShowUsage(request, console);
  if (!options->list)
    return Extract(*options, paths, files, clock, console, writing);
  try {
    return List(*options, paths, files, clock, console, writing.Threads());
  } catch (const ThrownFailure& thrown) {
    // `--list | head -1`: the reader has what it wanted.
    if (!console.out.ReaderGone(thrown.failure().error))
      throw;
    Failure gone = thrown.failure();
    gone.kind = FailureKind::kReaderGone;
    return gone;
  }
}

namespace {

// The run's exit status, or its failure: returned, or thrown (a failed write
// to standard output, failure.h says why), or a text the tool builds that did
// not fit, placed where it was caught.
Result<int> RunTakingFailures(Platform& platform, Console& console, const WaveWriting& writing) {
  try {
    return RunTool(ArgumentsOf(platform.CommandLine()), platform.Paths(), platform.Files(),
                   platform.Time(), console, writing);
  } catch (const ThrownFailure& thrown) {
    return thrown.failure();
  } catch (const std::bad_alloc&) {
    return Failure{FailureKind::kOutOfMemory, {}, 0, reinterpret_cast<const void*>(&RunProcess)};
  }
}

// Every failure of the run ends here, in the fatal report.
int RunReportingFailures(Platform& platform, Console& console, const WaveWriting& writing) {
  Result<int> status = RunTakingFailures(platform, console, writing);
  if (status)
    return *status;
  if (status.failure().kind == FailureKind::kReaderGone)
    platform.Process().EndForGoneReader();
  return ReportFatalFailure(status.failure(), platform.Process(), console, platform.StdError());
}

}  // namespace

int RunProcess(Platform& platform, WaveWriting writing) {
  writing.threads = &platform.Threads();
  writing.output = &platform.StdOutput();
  console::StdOut out(platform.StdOutput(), RaiseOutputFailure);
  console::Console console{platform.Console(), out};
  const int status = RunReportingFailures(platform, console, writing);
  HoldWindowForKey(platform.Window(), out);
  return status;
}

}  // namespace tallowmere
