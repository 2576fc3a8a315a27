#ifndef TALLOWMERE_WAVE_SEQUENCE_H_
#define TALLOWMERE_WAVE_SEQUENCE_H_

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "_console/console_ops.h"
#include "tallowmere/system/archive.h"
#include "tallowmere/title_throttle.h"
#include "tallowmere/wave_writers.h"

namespace tallowmere {

/// How the waves of a run are written.
struct WaveWriting {
  /// Waves written at once; 1 writes each before the scan goes on.
  unsigned waves_in_flight = 2;
  /// A wave no longer than this, found while no other is in flight, is written
  /// by the scan's own thread: handing it to another costs about as much.
  std::uint64_t in_place_bytes = 64 * 1024;
  /// Waves found and not yet reported, at most (never fewer than in flight):
  /// the scan goes on finding waves while the oldest is still written, so
  /// that a thread done with a short wave takes the next one at once.
  unsigned waves_found_ahead = 4;
};

/// The waves the scan finds, written and reported in the order found. With
/// more than one wave in flight, younger waves are written ahead of older ones
/// on threads of their own, yet everything the run shows and leaves is what
/// writing one wave at a time shows and leaves:
/// - the console: a wave's line is printed when it is the oldest in flight,
///   its done part when it is written; the title calls the scan made after a
///   wave are made after that wave's done part;
/// - the files: a wave is written ahead only to a name where nothing stood,
///   so removing it loses nothing. A wave whose name is taken waits until it
///   is the oldest and is then written as one at a time writes it;
/// - failures: a wave's failure shows when it is the oldest. One that met its
///   failure while other waves were written beside it is written again alone,
///   after the younger waves' files are removed (they go again afterwards),
///   and only that second failure is the run's.
class WaveSequence {
 public:
  WaveSequence(Archive& archive, std::string prefix, console::Console& console,
               TitleThrottle& title, const WaveWriting& writing);
  /// When leaving on a failure: waits for the waves written ahead and removes
  /// their files, as the one-at-a-time run had not made them yet.
  ~WaveSequence();
  WaveSequence(const WaveSequence&) = delete;
  WaveSequence& operator=(const WaveSequence&) = delete;

  /// Wave `number` (the N of its waveN.wav), which the scan found at `offset`,
  /// with `title_position` the position its title shows.
  void Found(std::uint64_t number, std::uint64_t offset, std::uint64_t length,
             std::uint64_t title_position);
  /// The scan's offer of a position for the title.
  void Offer(std::uint64_t position);
  /// Reports the oldest waves that are written, without waiting.
  void ReportWritten();
  /// Writes and reports every wave found; raises the first failure.
  void Finish();

  std::uint64_t WaveCount() const { return wave_count_; }
  std::uint64_t TotalBytes() const { return total_bytes_; }

 private:
  struct Pending {
    WaveJob job;
    std::uint64_t number = 0;
    std::uint64_t title_position = 0;
    // The scan's title offers after this wave was found.
    std::vector<std::uint64_t> offers;
    bool started = false;
    // Written while an older wave was written too.
    bool shared = false;
  };

  void Announce(Pending& wave);
  void StartWaiting();
  void ReportOldest();
  CopyOutcome WriteOldest(Pending& wave);
  bool YoungerStarted() const;
  void TakeBackYounger();
  void RemoveIfCreated(Pending& wave);
  void Abandon();

  Archive& archive_;
  std::string prefix_;
  console::Console& console_;
  TitleThrottle& title_;
  std::uint64_t in_place_bytes_;
  // Waves found and not yet reported; 0 when each is written before the scan
  // goes on.
  unsigned limit_;
  std::uint64_t wave_count_ = 0;
  std::uint64_t total_bytes_ = 0;
  std::deque<std::unique_ptr<Pending>> pending_;
  // Declared last: its threads end, done with their jobs, before the jobs go.
  std::optional<WaveWriters> writers_;
};

}  // namespace tallowmere

#endif  // TALLOWMERE_WAVE_SEQUENCE_H_
