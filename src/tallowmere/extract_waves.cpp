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
void ExtractWave(FileSystem& files, Archive& archive, const std::string& prefix,
                 std::uint64_t number, const ArchiveRange& wave, console::Console& console) {
  console.out.WriteText(WritingWaveLine(Shown(console.host, prefix), number));
  WriteWave(files, prefix + WaveFileName(number), archive, wave);
  console.out.WriteLine(WaveDoneLine(wave.length));
}

// The record names the wave while it is written and counts it once written.
void RecordAndExtractWave(RunState& state, FileSystem& files, const FoundWave& found,
                          console::Console& console) {
  ++state.WaveCount;
  state.SizeHex = SizeHex(found.size_field);
  state.WaveData = {found.offset, found.length};
  ExtractWave(files, *state.ArchiveData, state.OutputDir, state.WaveCount, state.WaveData, console);
  state.TotalBytes += state.WaveData.length;
  state.WaveData = {};
}

void PrintSummary(std::uint64_t wave_count, std::uint64_t total_bytes, console::Console& console) {
  console.out.WriteLine({});
  console::WriteCentered(console, SummaryLine(wave_count, total_bytes), console::kGreen);
  console.out.WriteLine({});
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

void WriteWave(FileSystem& files, const std::string& path, Archive& archive,
               const ArchiveRange& wave) {
  const std::unique_ptr<WaveFile> file = files.CreateWave(path, archive.Identity());
  if (!file)
    RaiseFCreateError(path);
  if (wave.length == 0)
    return;
  switch (archive.CopyTo(*file, wave.offset, wave.length)) {
    case CopyOutcome::kCopied:
      return;
    case CopyOutcome::kReadFailed:
      RaiseReadError();
    case CopyOutcome::kCutShort:
      RaiseArchiveCutShort();
    case CopyOutcome::kWriteFailed:
      RaiseWriteError();
  }
}

void ExtractWaves(RunState& state, FileSystem& files, Clock& clock, console::Console& console) {
  state.ArchiveData = LoadArchive(state.ArchivePath, files, console);
  console.out.WriteLine(texts::kScanning);
  console.out.WriteLine({});

  state.WaveCount = 0;
  state.TotalBytes = 0;
  Archive& archive = *state.ArchiveData;
  TitleThrottle title(
      console.host, [&clock] { return clock.MonotonicMs(); }, archive.Size());
  title.Show(1);
  WaveScanner scanner(archive.Size());
  while (!scanner.Done()) {
    const std::span<const std::byte> window = ReadWindow(archive, scanner.NextOffset());
    if (const std::optional<FoundWave> wave = scanner.Next(window, kScanSlice)) {
      // A failed wave leaves its header's position in the title.
      title.Show(scanner.LastExamined());
      RecordAndExtractWave(state, files, *wave, console);
    } else {
      title.Offer(scanner.LastExamined());
    }
  }
  // The title that stays names the last position examined.
  title.Show(scanner.LastExamined());
  state.ArchiveData.reset();
  PrintSummary(state.WaveCount, state.TotalBytes, console);
}

}  // namespace tallowmere
