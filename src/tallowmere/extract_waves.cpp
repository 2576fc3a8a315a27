#include "tallowmere/extract_waves.h"

#include "tallowmere/failure.h"
#include "tallowmere/lines.h"
#include "tallowmere/shown_value.h"
#include "tallowmere/texts.h"
#include "tallowmere/title_throttle.h"
#include "tallowmere/wave_header.h"
#include "tallowmere/wave_scanner.h"
#include "tallowmere/wave_sequence.h"

namespace tallowmere {
namespace {

void PrintSummary(const ExtractionTotals& totals, console::Console& console) {
  console.out.WriteLine({});
  console::WriteCentered(console, SummaryLine(totals.wave_count, totals.total_bytes),
                         console::kGreen);
  console.out.WriteLine({});
}

// Opens the archive at `path`, reporting it and its size on the console.
std::unique_ptr<Archive> LoadArchive(const std::string& path, FileSystem& files,
                                     console::Console& console) {
  console.out.WriteText(ReadingArchiveLine(Shown(console.host, path)));
  std::unique_ptr<Archive> archive = OpenArchive(path, files);
  console.out.WriteLine(LoadedLine(archive->Size()));
  return archive;
}

// Scans the archive at run.archive_path, writing each wave found; the totals of the
// waves written. The archive is closed on return.
ExtractionTotals ScanAndWrite(const RunState& run, FileSystem& files, Clock& clock,
                              console::Console& console, const WaveWriting& writing,
                              std::uint64_t title_slice, const WaveSet& only) {
  const std::unique_ptr<Archive> opened = LoadArchive(run.archive_path, files, console);
  console.out.WriteLine(texts::kScanning);
  console.out.WriteLine({});

  Archive& archive = *opened;
  TitleThrottle title(
      console.host, [&clock] { return clock.MonotonicMs(); }, archive.Size());
  title.Show(1);
  WaveSequence waves(archive, run.wave_prefix, console, title, writing);
  WaveScanner scanner(archive.Size());
  std::uint64_t number = 0;
  while (!scanner.Done()) {
    const ArchiveView window = archive.View(scanner.NextOffset(), kHeaderLength);
    if (window.outcome != ReadOutcome::kRead) {
      // The waves found before are written first: one of theirs is the
      // failure the run meets first.
      waves.Finish();
      RaiseReadFailure(window.outcome);
    }
    // The title is offered the position at the end of each slice, wherever
    // the windows end: the clock is looked at in the same places however the
    // archive is read (ahead of the scan or as it asks).
    const std::uint64_t to_slice_end = title_slice - scanner.NextOffset() % title_slice;
    const std::optional<FoundWave> wave = scanner.Next(window.bytes, to_slice_end);
    // A wave left out keeps its number from the others, and shows nothing
    // beyond the scan's position.
    if (wave)
      ++number;
    if (wave && only.Contains(number)) {
      // A failed wave leaves its header's position in the title.
      waves.Found(number, wave->offset, wave->length, scanner.LastExamined());
    } else if (wave || scanner.NextOffset() % title_slice == 0) {
      waves.Offer(scanner.LastExamined());
    }
    waves.ReportWritten();
  }
  waves.Finish();
  // The title that stays names the last position examined.
  title.Show(scanner.LastExamined());
  return {waves.WaveCount(), waves.TotalBytes(), number};
}

}  // namespace

void RaiseReadFailure(ReadOutcome outcome) {
  if (outcome == ReadOutcome::kCutShort)
    RaiseArchiveCutShort();
  RaiseReadError();
}

std::unique_ptr<Archive> OpenArchive(const std::string& path, FileSystem& files) {
  OpenedArchive opened = files.OpenArchive(path);
  switch (opened.failure) {
    case OpenFailure::kNone:
      break;
    case OpenFailure::kCannotOpen:
      RaiseFOpenError(path);
    case OpenFailure::kOutOfMemory:
      RaiseOutOfMemory();
    case OpenFailure::kReadFailed:
      RaiseReadError();
  }
  return std::move(opened.archive);
}

ExtractionTotals ExtractWaves(const RunState& run, FileSystem& files, Clock& clock,
                              console::Console& console, const WaveWriting& writing,
                              std::uint64_t title_slice, const WaveSet& only) {
  const ExtractionTotals totals =
      ScanAndWrite(run, files, clock, console, writing, title_slice, only);
  PrintSummary(totals, console);
  return totals;
}

}  // namespace tallowmere
