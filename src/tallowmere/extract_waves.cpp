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

void ExtractWave(RunState& state, Platform& platform, console::Console& console,
                 const FoundWave& wave, const std::optional<FileIdentity>& archive) {
  ++state.WaveCount;
  const std::string name = WaveFileName(state.WaveCount);
  std::string line(texts::kWritingWave);
  line += state.OutputDir;
  line += name;
  line += texts::kEllipsis;
  console.out.WriteText(line);

  state.SizeHex = SizeHex(wave.size_field);
  state.WaveData = state.ArchiveData.Bytes().subspan(wave.offset, wave.length);
  WriteWave(state, platform, state.OutputDir + name, archive);
  state.TotalBytes += state.WaveData.size();

  std::string done(texts::kDone);
  done += Kb(state.WaveData.size());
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

std::optional<FileIdentity> LoadArchive(RunState& state, Platform& platform,
                                        console::Console& console) {
  std::string line(texts::kReadingArchive);
  line += state.ArchivePath;
  line += texts::kEllipsis;
  console.out.WriteText(line);

  std::optional<FileIdentity> identity;
  {
    const std::unique_ptr<ArchiveFile> file = platform.OpenArchive(state.ArchivePath);
    if (!file)
      RaiseFOpenError(state.ArchivePath);
    identity = file->Identity();
    const std::optional<std::uint64_t> size = file->Size();
    if (!size)
      RaiseReadError();
    std::optional<ArchiveBuffer> buffer = platform.AllocateArchive(*size);
    if (!buffer)
      RaiseOutOfMemory();
    state.ArchiveData = std::move(*buffer);
    if (*size > 0 && !file->ReadAll(state.ArchiveData.Bytes()))
      RaiseReadError();
  }

  std::string done(texts::kDoneLoaded);
  done += Kb(state.ArchiveData.Bytes().size());
  done += texts::kKbDot;
  console.out.WriteLine(done);
  return identity;
}

void WriteWave(const RunState& state, Platform& platform, const std::string& path,
               const std::optional<FileIdentity>& archive) {
  const std::unique_ptr<WaveFile> file = platform.CreateWave(path, archive);
  if (!file)
    RaiseFCreateError(path);
  if (!state.WaveData.empty() && !file->WriteAll(state.WaveData))
    RaiseWriteError();
}

void ExtractWaves(RunState& state, Platform& platform, console::Console& console) {
  // A wave's name may lead to the archive itself (a hard link, or a link the
  // archive's path went through): the archive must never be opened for writing.
  const std::optional<FileIdentity> archive_file = LoadArchive(state, platform, console);
  console.out.WriteLine(texts::kScanning);
  console.out.WriteLine({});

  state.WaveCount = 0;
  state.TotalBytes = 0;
  const std::span<const std::byte> archive = state.ArchiveData.Bytes();
  TitleThrottle title(console.host, [&platform] { return platform.MonotonicMs(); },
                      archive.size());
  title.Show(1);
  WaveScanner scanner(archive);
  while (!scanner.Done()) {
    if (const std::optional<FoundWave> wave = scanner.Next(kScanSlice)) {
      // A failed wave leaves its header's position in the title.
      title.Show(scanner.LastExamined());
      ExtractWave(state, platform, console, *wave, archive_file);
    } else {
      title.Offer(scanner.LastExamined());
    }
  }
  // The title that stays names the last position examined.
  title.Show(scanner.LastExamined());
  state.ArchiveData.Reset();
  PrintSummary(state, console);
}

}  // namespace tallowmere
