#include "tallowmere/run_driver.h"

#include <new>

#include "tallowmere/command_line.h"
#include "tallowmere/extract_waves.h"
#include "tallowmere/failure.h"
#include "tallowmere/fatal_report.h"
#include "tallowmere/lines.h"
#include "tallowmere/texts.h"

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
    console::WriteColored(console, texts::kErrorCodeLabels[i], console::kBrightYellow, false);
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
  console::WriteColored(console, texts::kAuthorName, console::kMagenta, true);
  console::WriteColored(console, texts::kAuthorContact, console::kMagenta, true);
}

void ReportError(Console& console, std::string_view heading, std::string_view detail) {
  console::WriteColored(console, heading, console::kBrightRed, true);
  console::WriteColored(console, detail, console::kBrightRed, true);
}

// The checks before extraction; false once one of them has reported its error.
bool CheckArguments(RunState& state, FileSystem& files, const PathStyle& paths,
                    Console& console, const std::vector<std::string>& args) {
  if (ExtensionOf(state.ArchivePath, paths) != texts::kArchiveExtension) {
    ReportError(console, texts::kError01, NotRasFileDetail(state.ArchivePath));
    return false;
  }
  if (!files.FileExists(state.ArchivePath)) {
    ReportError(console, texts::kError02, FileNotFoundDetail(state.ArchivePath));
    return false;
  }
  if (state.OutputDir.empty()) {
    // Taken as it is: neither tested nor created.
    if (args.size() > 2)
      state.OutputDir = std::string(DirectoryPartOf(args[2], paths));
    return true;
  }
  if (!files.DirectoryExists(state.OutputDir) && !files.MakeDirectory(state.OutputDir)) {
    ReportError(console, texts::kError03, CannotCreateDirectoryDetail(state.OutputDir));
    return false;
  }
  // The wave names are appended to this prefix: a directory named without its
  // separator gets one, or the waves would land beside it under mangled names.
  if (!EndsAsDirectoryPrefix(state.OutputDir, paths))
    state.OutputDir += paths.separator;
  return true;
}

}  // namespace

// A coded error is a failure to a script or a batch file too; status 1 is the
// fatal report's.
constexpr int kCodedErrorStatus = 2;

int RunTool(RunState& state, Platform& platform, Console& console) {
  console.host.Allocate();
  console.host.SetTitle(texts::kTitle);
  console::SetCursorVisible(console, false);
  PrintBanner(console);

  int status = 0;
  const std::vector<std::string> args = platform.Arguments();
  if (args.empty()) {
    PrintUsage(console);
  } else {
    state.ArchivePath = std::string(Trim(args[0]));
    state.OutputDir = args.size() > 1 ? std::string(Trim(args[1])) : std::string();
    if (CheckArguments(state, platform.Files(), platform.Paths(), console, args))
      ExtractWaves(state, platform.Files(), platform.Time(), console);
    else
      status = kCodedErrorStatus;
  }

  // A user's terminal is never left without a cursor.
  console::SetCursorVisible(console, true);
  console.host.Release();
  console.out.Close();
  return status;
}

int RunProcess(Platform& platform) {
  console::StdOut out(platform.StdOutput(), RaiseInOutError);
  console::Console console{platform.Console(), out};
  RunState state;
  try {
    return RunTool(state, platform, console);
  } catch (const Exception& failure) {
    return ReportFatalFailure(failure, platform.Process(), console);
  } catch (const std::bad_alloc&) {
    // A text the tool builds did not fit: reported where it was caught.
    return ReportFatalFailure(EOutOfMemory(std::string(texts::kOutOfMemory),
                                           reinterpret_cast<const void*>(&RunProcess)),
                              platform.Process(), console);
  }
}

}  // namespace tallowmere
