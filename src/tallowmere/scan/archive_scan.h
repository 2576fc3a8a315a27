#ifndef TALLOWMERE_SCAN_ARCHIVE_SCAN_H_
#define TALLOWMERE_SCAN_ARCHIVE_SCAN_H_

#include <cstdint>
#include <memory>
#include <optional>

#include "_console/console_host.h"
#include "tallowmere/scan/title_throttle.h"
#include "tallowmere/scan/wave_scanner.h"
#include "tallowmere/scan/wave_set.h"
#include "tallowmere/system/archive.h"
#include "tallowmere/system/clock.h"
#include "tallowmere/system/failure.h"

namespace tallowmere {

/// Positions examined between two looks at the clock for the progress title: a
/// few milliseconds of scanning at memory speed.
constexpr std::uint64_t kTitleSlice = std::uint64_t{1} << 20;

/// What a scan of the archive tells the run that asked for it, step by step:
/// the extraction and the list are its two listeners. A failure a listener
/// returns ends the scan there, as the scan's.
class ScanListener {
 public:
  virtual ~ScanListener() = default;

  /// The title shows the scan's first position; the scan examines it next.
  virtual void Started() {}
  /// A wave whose number the run's `only` holds. `number` counts every wave
  /// found, those left out too; `examined` is the position last examined.
  virtual std::optional<Failure> Wave(std::uint64_t number, const FoundWave& wave,
                                      std::uint64_t examined) = 0;
  /// A position the title is offered: after a wave left out, or at the end of
  /// a slice of positions.
  virtual void Passed(std::uint64_t examined) = 0;
  /// After each step of the scan, whether it found anything or not.
  virtual std::optional<Failure> Stepped() { return std::nullopt; }
  /// The walk is over: at the archive's end, after which the title shows the
  /// last position examined, or at a read that failed, which is the scan's
  /// failure unless the listener returns one of its own.
  virtual std::optional<Failure> Finished() { return std::nullopt; }
};

/// One scan of an opened archive: it owns it, walks it with the WaveScanner,
/// numbers the waves it finds, leaves out those that `only` does not hold,
/// stops at the failures of its reads and puts its position in the console
/// title.
class ArchiveScan {
 public:
  /// The title is offered the position at the end of every `title_slice`
  /// positions, wherever the archive's windows end, so that the clock is
  /// looked at in the same places however the archive is read.
  ArchiveScan(std::unique_ptr<Archive> archive, console::ConsoleHost& host, Clock& clock,
              std::uint64_t title_slice = kTitleSlice);

  Archive& archive() { return *archive_; }
  TitleThrottle& title() { return title_; }

  /// Walks the whole archive, telling `listener` what it finds; returns how
  /// many waves the archive holds, or the first failure: the listener's, or
  /// a read's, met after `listener.Finished()`.
  Result<std::uint64_t> Run(const WaveSet& only, ScanListener& listener);

 private:
  std::unique_ptr<Archive> archive_;
  TitleThrottle title_;
  std::uint64_t title_slice_;
};

}  // namespace tallowmere

#endif  // TALLOWMERE_SCAN_ARCHIVE_SCAN_H_
