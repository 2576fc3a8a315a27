#include "tallowmere/extract_waves.h"

#include "tallowmere/failure.h"
#include "tallowmere/lines.h"
#include "tallowmere/shown_value.h"
#include "tallowmere/texts.h"
#include "tallowmere/title_throttle.h"
#include "tallowmere/wave_header.h"
#include "tallowmere/wave_scanner.h"

namespace tallowmere {
namespace {

// Positions examined between two looks at the clock for the progress title: a
// few milliseconds of scanning at memory speed.
constexpr std::uint64_t kScanSlice = std::uint64_t{1} << 20;

// Reads the window that the scan needs next; a failed read ends the run.
std::span<const std::byte> ReadWindow(Archive& archive, std::uint64_t offset) {
  const ArchiveView view = archive.View(offset, kHeaderLength);
  switch (view.outcome) {
    case ReadOutcome::kRead:
      return view.bytes;
    case ReadOutcome::kCutShort:
      RaiseArchiveCutShort();
    case ReadOutcome::kFailed:
      break;
  }
  RaiseReadError();
}

// Writes wave `number`, found at `wave` in `archive`, under `prefix`, with its
// line on the console.
void ExtractWave(Archive& archive, const std::string& prefix, std::uint64_t number,
                 const ArchiveRange& wave, console::Console& console) {
  console.out.WriteText(WritingWaveLine(Shown(console.host, prefix), number));
  WriteWave(prefix + WaveFileName(number), archive, wave);
  console.out.WriteLine(WaveDoneLine(wave.length));
}

void PrintSummary(const ExtractionTotals& totals, console::Console& console) {
  console.out.WriteLine({});
  console::WriteCentered(console, SummaryLine(totals.wave_count, totals.total_bytes),
                         console::kGreen);
  console.out.WriteLine({});
}

// Scans the archive at run.archive_path, writing each wave found; the totals of the
// waves written. The archive is closed on return.
ExtractionTotals ScanAndWrite(const RunState& run, FileSystem& files, Clock& clock,
                              console::Console& console) {
  const std::unique_ptr<Archive> opened = LoadArchive(run.archive_path, files, console);
  console.out.WriteLine(texts::kScanning);
  console.out.WriteLine({});

  ExtractionTotals totals;
  Archive& archive = *opened;
  TitleThrottle title(
      console.host, [&clock] { return clock.MonotonicMs(); }, archive.Size());
  title.Show(1);
  WaveScanner scanner(archive.Size());
  while (!scanner.Done()) {
    const std::span<const std::byte> window = ReadWindow(archive, scanner.NextOffset());
    if (const std::optional<FoundWave> wave = scanner.Next(window, kScanSlice)) {
      // A failed wave leaves its header's position in the title.
      title.Show(scanner.LastExamined());
      ExtractWave(archive, run.wave_prefix, totals.wave_count + 1, {wave->offset, wave->length},
                  console);
      ++totals.wave_count;
      totals.total_bytes += wave->length;
    } else {
      title.Offer(scanner.LastExamined());
    }
  }
  // The title that stays names the last position examined.
  title.Show(scanner.LastExamined());
  return totals;
}

}  // namespace

std::unique_ptr<Archive> LoadArchive(const std::string& path, FileSystem& files,
                                     console::Console& console) {
  console.out.WriteText(ReadingArchiveLine(Shown(console.host, path)));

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

  console.out.WriteLine(LoadedLine(opened.archive->Size()));
  return std::move(opened.archive);
}

void WriteWave(const std::string& path, Archive& archive, const ArchiveRange& wave) {
  switch (archive.WriteWave(path, wave.offset, wave.length)) {
    case CopyOutcome::kCopied:
      return;
    case CopyOutcome::kCannotCreate:
      RaiseFCreateError(path);
    case CopyOutcome::kReadFailed:
      RaiseReadError();
    case CopyOutcome::kCutShort:
      RaiseArchiveCutShort();
    case CopyOutcome::kWriteFailed:
      RaiseWriteError();
  }
}

ExtractionTotals ExtractWaves(const RunState& run, FileSystem& files, Clock& clock,
                              console::Console& console) {
  const ExtractionTotals totals = ScanAndWrite(run, files, clock, console);
  PrintSummary(totals, console);
  return totals;
}

}  // namespace tallowmere
