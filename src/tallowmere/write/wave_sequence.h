#ifndef TALLOWMERE_WRITE_WAVE_SEQUENCE_H_
#define TALLOWMERE_WRITE_WAVE_SEQUENCE_H_

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "_console/console_ops.h"
#include "tallowmere/scan/title_throttle.h"
#include "tallowmere/system/archive.h"
#include "tallowmere/system/standard_output.h"
#include "tallowmere/system/thread_starter.h"
#include "tallowmere/write/wave_writers.h"

namespace tallowmere {

/// How the waves of a run are written.
struct WaveWriting {
  /// Waves written at once; 1 writes each before the scan goes on.
  unsigned waves_in_flight = 2;
  /// A wave no longer than this is written at its turn by the scan's own
  /// thread, never ahead: handing so short a wave to another thread, into a
  /// file that takes its name later, costs more than writing it does
  /// (bench/README.md, small waves).
  std::uint64_t in_place_bytes = 64 * 1024;
  /// Waves found and not yet reported, at most (never fewer than in flight):
  /// the scan goes on finding waves while the oldest is still written, so
  /// that a thread done with a short wave takes the next one at once.
  unsigned waves_found_ahead = 4;
  /// Where the run's threads come from (the writers' and the prefetch
  /// thread); plain threads when none is given (Threads()).
  ThreadStarter* threads = nullptr;
  /// Standard output, which asks the waves written ahead for their room when
  /// it finds its disk full; none when not given.
  StandardOutput* output = nullptr;
  /// A wave is written ahead only while its disk has this much room beyond it
  /// and the waves in flight: near a full disk the waves go one at a time.
  std::uint64_t room_to_spare = std::uint64_t{1} << 20;

  ThreadStarter& Threads() const;
};

/// The waves the scan finds, written and reported in the order found. A wave
/// reaches its file one of two ways:
/// - ahead: a writer's thread writes it into a file without a name
///   (WaveOpen::kUnnamed), which takes the wave's name, only where nothing
///   stands there, at its turn: when it is the oldest (before its first byte,
///   when it is the oldest already). So younger waves are written while older
///   ones are;
/// - one at a time: the scan's thread writes it at its name, at its turn, as
///   the one-at-a-time run does. So goes every wave no writer takes: all of
///   them with one wave in flight or where the system or the folder has no
///   file without a name, a short one (WaveWriting::in_place_bytes),
///   those near a full disk, one whose name is taken or refused, and one
///   written again after a failure met beside other waves.
/// Everything the run shows and leaves is what writing one wave at a time
/// shows and leaves:
/// - the console: a wave's line is printed when it is the oldest in flight,
///   its done part when it is written; the title calls the scan made after a
///   wave are made after that wave's done part;
/// - the files: the oldest has its name while it is written, and the names
///   appear one at a time, in order, whatever ends the process; nothing is
///   ever removed by name. A wave whose name finds no room is written once
///   every wave without a name has given its room back. A wave written ahead
///   is closed again under its name once it is whole, as one written at its
///   name is;
/// - the disk: near its end (WaveWriting::room_to_spare) the waves go one at a
///   time. A wave written ahead of its turn takes its room before its name,
///   and a name that finds no room may still have grown the folder (ext4
///   takes the first of the two blocks a folder's second block of names
///   needs), which one at a time, taking the name first, does not;
/// - failures: a wave's failure shows when it is the oldest. One that met its
///   failure while other waves were written beside it is written again one at
///   a time, once the waves written ahead are dropped (their room comes back;
///   they go again afterwards), and only that second failure is the run's.
///   Standard output that finds no room drops them too, and goes on.
class WaveSequence : private RoomGiver {
 public:
  WaveSequence(Archive& archive, std::string prefix, console::Console& console,
               TitleThrottle& title, const WaveWriting& writing);
  /// When leaving on a failure: drops the waves written ahead, which leave
  /// nothing behind, as the one-at-a-time run had not made them yet.
  ~WaveSequence() override;
  WaveSequence(const WaveSequence&) = delete;
  WaveSequence& operator=(const WaveSequence&) = delete;

  /// Wave `number` (the N of its waveN.wav), which the scan found: `length`
  /// bytes at `offset`, with `title_position` the position its title shows.
  /// The failure of an older wave reported meanwhile, if any: the sequence
  /// is then over.
  [[nodiscard]] std::optional<Failure> Found(std::uint64_t number, std::uint64_t offset,
                                             std::uint64_t length, std::uint64_t title_position);
  /// A position the scan passed, for the title: shown, when due, once the
  /// waves found before it are reported.
  void ScanPassed(std::uint64_t position);
  /// Reports the oldest waves that are written, without waiting; the failure
  /// of one, if any.
  [[nodiscard]] std::optional<Failure> ReportWritten();
  /// Writes and reports every wave found; the first failure.
  [[nodiscard]] std::optional<Failure> Finish();

  std::uint64_t WaveCount() const { return wave_count_; }
  std::uint64_t TotalBytes() const { return total_bytes_; }

 private:
  struct Pending {
    std::uint64_t number = 0;
    std::string path;
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
    std::uint64_t title_position = 0;
    // The positions the scan passed after this wave was found, for the title.
    std::vector<std::uint64_t> passed_after;
    // Handed to a writer, until waited for.
    std::optional<WaveWriters::Ticket> ticket;
    // The file a writer writes the wave into: without a name until the wave
    // is the oldest.
    std::unique_ptr<WaveFile> file;
    bool named = false;
    // Written while an older wave was written too.
    bool written_with_older = false;
    // Its name found no room: written alone, on the scan's thread.
    bool alone = false;
  };

  void Announce(Pending& wave);
  void TakeTurn(Pending& wave);
  void HandOutWaiting();
  bool HandOut(Pending& wave, bool oldest);
  bool StartWriters();
  bool RoomToWriteAhead(const Pending& wave) const;
  std::optional<Failure> ReportOldest();
  std::optional<Failure> ReportFront();
  std::optional<Failure> CompleteOldest(Pending& wave);
  bool DropWrittenAhead();
  bool GiveRoomBack() override { return DropWrittenAhead(); }

  Archive& archive_;
  std::string prefix_;
  console::Console& console_;
  TitleThrottle& title_;
  StandardOutput* output_;
  std::uint64_t in_place_bytes_;
  std::uint64_t room_to_spare_;
  // Waves found and not yet reported; 0 when each is written before the scan
  // goes on.
  unsigned most_pending_ = 0;
  // Whether waves are handed to the writers: not with one wave in flight, nor
  // where the system or the folder has no files without a name, nor where no
  // thread can be had.
  bool write_ahead_ = true;
  // The writers' threads wanted, and where they come from.
  unsigned writer_threads_ = 0;
  ThreadStarter* thread_starter_ = nullptr;
  std::uint64_t wave_count_ = 0;
  std::uint64_t total_bytes_ = 0;
  std::deque<std::unique_ptr<Pending>> pending_;
  // Declared last: its threads end, done with their copies, before the files
  // and waves they write go.
  std::optional<WaveWriters> writers_;
};

}  // namespace tallowmere

#endif  // TALLOWMERE_WRITE_WAVE_SEQUENCE_H_
