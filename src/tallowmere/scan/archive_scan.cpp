#include "tallowmere/scan/archive_scan.h"

#include <optional>

#include "tallowmere/failure/failure.h"
#include "tallowmere/scan/wave_header.h"

namespace tallowmere {
namespace {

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

}  // namespace

ArchiveScan::ArchiveScan(const std::string& path, FileSystem& files, console::ConsoleHost& host,
                         Clock& clock, std::uint64_t title_slice)
    : archive_(OpenArchive(path, files)),
      title_(
          host, [&clock] { return clock.MonotonicMs(); }, archive_->Size()),
      title_slice_(title_slice) {}

std::uint64_t ArchiveScan::Run(const WaveSet& only, ScanListener& listener) {
  title_.Show(1);
  listener.Started();
  WaveScanner scanner(archive_->Size());
  std::uint64_t number = 0;
  while (!scanner.Done()) {
    const ArchiveView window = archive_->View(scanner.NextOffset(), kHeaderLength);
    if (window.outcome != ReadOutcome::kRead) {
      // What the listener holds from before is done first: the waves found
      // before may meet the run's first failure.
      listener.Finished();
      RaiseReadFailure(window.outcome);
    }
    const std::uint64_t to_slice_end = title_slice_ - scanner.NextOffset() % title_slice_;
    const std::optional<FoundWave> wave = scanner.Next(window.bytes, to_slice_end);
    // A wave left out keeps its number from the others, and shows nothing
    // beyond the scan's position.
    if (wave)
      ++number;
    if (wave && only.Contains(number))
      listener.Wave(number, *wave, scanner.LastExamined());
    else if (wave || scanner.NextOffset() % title_slice_ == 0)
      listener.Passed(scanner.LastExamined());
    listener.Stepped();
  }
  listener.Finished();
  // The title that stays names the last position examined.
  title_.Show(scanner.LastExamined());
  return number;
}

void RaiseReadFailure(ReadOutcome outcome) {
  if (outcome == ReadOutcome::kCutShort)
    RaiseArchiveCutShort();
  RaiseReadError();
}

}  // namespace tallowmere
