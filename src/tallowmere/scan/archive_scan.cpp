#include "tallowmere/scan/archive_scan.h"

#include "tallowmere/scan/wave_header.h"

namespace tallowmere {

ArchiveScan::ArchiveScan(std::unique_ptr<Archive> archive, console::ConsoleHost& host, Clock& clock,
                         std::uint64_t title_slice)
    : archive_(std::move(archive)),
      title_(
          host, [&clock] { return clock.MonotonicMs(); }, archive_->Size()),
      title_slice_(title_slice) {}

Result<std::uint64_t> ArchiveScan::Run(const WaveSet& only, ScanListener& listener) {
  title_.Show(1);
  listener.Started();
  WaveScanner scanner(archive_->Size());
  std::uint64_t number = 0;
  while (!scanner.Done()) {
    ArchiveView window = archive_->View(scanner.NextOffset(), kHeaderLength);
    if (window.failure) {
      // What the listener holds from before is done first: the waves found
      // before may meet the run's first failure.
      std::optional<Failure> before = listener.Finished();
      return before ? std::move(*before) : std::move(*window.failure);
    }
    const std::uint64_t to_slice_end = title_slice_ - scanner.NextOffset() % title_slice_;
    const std::optional<FoundWave> wave = scanner.Next(window.bytes, to_slice_end);
    // A wave left out keeps its number from the others, and shows nothing
    // beyond the scan's position.
    if (wave)
      ++number;
    std::optional<Failure> failure;
    if (wave && only.Contains(number))
      failure = listener.Wave(number, *wave, scanner.LastExamined());
    else if (wave || scanner.NextOffset() % title_slice_ == 0)
      listener.Passed(scanner.LastExamined());
    if (!failure)
      failure = listener.Stepped();
    if (failure)
      return std::move(*failure);
  }
  if (std::optional<Failure> failure = listener.Finished())
    return std::move(*failure);
  // The title that stays names the last position examined.
  title_.Show(scanner.LastExamined());
  return number;
}

}  // namespace tallowmere
