#include "tallowmere/extract_waves.h"

#include "tallowmere/failure.h"
#include "tallowmere/texts.h"
#include "tallowmere/title_throttle.h"
#include "tallowmere/wave_header.h"
#include "tallowmere/wave_scanner.h"

namespace tallowmere {
namespace {

// Positions examined between two looks at the clock for the progress title: a
// few milliseconds of scanning at memory speed.
constexpr std::uint64_t kScanSlice = std::uint64_t{1} << 20;

std::string WaveFileName(std::uint64_t number) {
  std::string name(texts::kWaveNamePrefix);
  name += std::to_string(number);
  name += texts::kWaveNameSuffix;
  return name;
}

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
  const std::string name = WaveFileName(state.WaveCount);
  std::string line(texts::kWritingWave);
  line += state.OutputDir;
  line += name;
  line += texts::kEllipsis;
  console.out.WriteText(line);

  state.SizeHex = SizeHex(wave.size_field);
  state.WaveData = {wave.offset, wave.length};
  WriteWave(files, state.OutputDir + name, *state.ArchiveData, state.WaveData);
  state.TotalBytes += state.WaveData.length;

  std::string done(texts::kDone);
  done += Kb(state.WaveData.length);
  done += texts::kKbDot;
  console.out.WriteLine(done);
  state.WaveData = {};
}

void PrintSummary(const RunState& state, console::Console& console) {
  std::string total(texts::kTotalPrefix);
  total += std::to_string(state.WaveCount);
  total += texts::kTotalMiddle;
  total += Kb(state.TotalBytes);
  total += texts::kTotalSuffix;
  console.out.WriteLine({});
  console::WriteCentered(console, total, console::kGreen);
  console.out.WriteLine({});
}

}  // namespace

std::string Kb(std::uint64_t bytes) {
  return std::to_string(bytes / 1024);
}

void LoadArchive(RunState& state, FileSystem& files, console::Console& console) {
  std::string line(texts::kReadingArchive);
  line += state.ArchivePath;
  line += texts::kEllipsis;
  console.out.WriteText(line);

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

  std::string done(texts::kDoneLoaded);
  done += Kb(state.ArchiveData->Size());
  done += texts::kKbDot;
  console.out.WriteLine(done);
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
