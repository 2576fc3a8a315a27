#include "tallowmere/extract_waves.h"

#include "tallowmere/failure.h"
#include "tallowmere/lines.h"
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

void ExtractWave(RunState& state, console::Console& console, FileSystem& files,
                 const FoundWave& wave) {
  ++state.WaveCount;
  console.out.WriteText(WritingWaveLine(state.OutputDir, state.WaveCount));

  state.SizeHex = SizeHex(wave.size_field);
  state.WaveData = {wave.offset, wave.length};
  WriteWave(files, state.OutputDir + WaveFileName(state.WaveCount), *state.ArchiveData,
            state.WaveData);
  state.TotalBytes += state.WaveData.length;

  console.out.WriteLine(WaveDoneLine(state.WaveData.length));
  state.WaveData = {};
}

void PrintSummary(const RunState& state, console::Console& console) {
  console.out.WriteLine({});
  console::WriteCentered(console, SummaryLine(state.WaveCount, state.TotalBytes), console::kGreen);
  console.out.WriteLine({});
}

}  // namespace

void LoadArchive(RunState& state, FileSystem& files, console::Console& console) {
  console.out.WriteText(ReadingArchiveLine(state.ArchivePath));

  OpenedArchive opened = files.OpenArchive(state.ArchivePath);
  switch (opened.failure) {
    case OpenFailure::kNone:
      break;
    case OpenFailure::kCannotOpen:
      RaiseFOpenError(state.ArchivePath);
    case OpenFailure::kOutOfMemory:
      RaiseOutOfMemory();
    case OpenFailure::kReadFailed:
      RaiseReadError();
  }
  state.ArchiveData = std::move(opened.archive);

  console.out.WriteLine(LoadedLine(state.ArchiveData->Size()));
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
  LoadArchive(state, files, console);
  console.out.WriteLine(texts::kScanning);
  console.out.WriteLine({});

  state.WaveCount = 0;
  state.TotalBytes = 0;
  Archive& archive = *state.ArchiveData;
  TitleThrottle title(console.host, [&clock] { return clock.MonotonicMs(); }, archive.Size());
  title.Show(1);
  WaveScanner scanner(archive.Size());
  while (!scanner.Done()) {
    const std::span<const std::byte> window = ReadWindow(archive, scanner.NextOffset());
    if (const std::optional<FoundWave> wave = scanner.Next(window, kScanSlice)) {
      // A failed wave leaves its header's position in the title.
      title.Show(scanner.LastExamined());
      ExtractWave(state, console, files, *wave);
    } else {
      title.Offer(scanner.LastExamined());
    }
  }
  // The title that stays names the last position examined.
  title.Show(scanner.LastExamined());
  state.ArchiveData.reset();
  PrintSummary(state, console);
}

}  // namespace tallowmere
