#include "tallowmere/write/wave_sequence.h"

#include <algorithm>
#include <new>
#include <utility>

#include "tallowmere/text/lines.h"
#include "tallowmere/text/shown_value.h"

namespace tallowmere {

ThreadStarter& WaveWriting::Threads() const {
  // Plain threads hold nothing: one serves every run that gives none.
  static PlainThreads plain;
  return threads != nullptr ? *threads : plain;
}

WaveSequence::WaveSequence(Archive& archive, std::string prefix, console::Console& console,
                           TitleThrottle& title, const WaveWriting& writing)
    : archive_(archive),
      prefix_(std::move(prefix)),
      console_(console),
      title_(title),
      output_(writing.output),
      in_place_bytes_(writing.in_place_bytes),
      room_to_spare_(writing.room_to_spare) {
  if (writing.waves_in_flight <= 1) {
    write_ahead_ = false;
    return;
  }
  writer_threads_ = writing.waves_in_flight;
  thread_starter_ = &writing.Threads();
  most_pending_ = std::max(writing.waves_in_flight, writing.waves_found_ahead);
  // Standard output on the disk the waves written ahead fill: they give
  // their room back, as the one-at-a-time run had not taken it yet.
  if (output_ != nullptr)
    output_->AskForRoom(this);
}

WaveSequence::~WaveSequence() {
  if (most_pending_ > 0 && output_ != nullptr)
    output_->AskForRoom(nullptr);
}

std::optional<Failure> WaveSequence::Found(std::uint64_t number, std::uint64_t offset,
                                           std::uint64_t length, std::uint64_t title_position) {
  auto wave = std::make_unique<Pending>();
  wave->number = number;
  wave->path = prefix_ + WaveFileName(wave->number);
  wave->offset = offset;
  wave->length = length;
  wave->title_position = title_position;
  pending_.push_back(std::move(wave));
  if (pending_.size() == 1)
    Announce(*pending_.front());
  while (pending_.size() > most_pending_) {
    if (std::optional<Failure> failure = ReportOldest())
      return failure;
  }
  HandOutWaiting();
  if (!pending_.empty() && !pending_.front()->ticket)
    return ReportOldest();
  return std::nullopt;
}

void WaveSequence::ScanPassed(std::uint64_t position) {
  if (pending_.empty())
    title_.ShowWhenDue(position);
  else
    pending_.back()->passed_after.push_back(position);
}

std::optional<Failure> WaveSequence::ReportWritten() {
  while (!pending_.empty() && pending_.front()->ticket &&
         writers_->Done(*pending_.front()->ticket)) {
    if (std::optional<Failure> failure = ReportOldest())
      return failure;
  }
  return std::nullopt;
}

std::optional<Failure> WaveSequence::Finish() {
  while (!pending_.empty()) {
    if (std::optional<Failure> failure = ReportOldest())
      return failure;
  }
  return std::nullopt;
}

void WaveSequence::Announce(Pending& wave) {
  title_.Show(wave.title_position);
  console_.out.WriteText(WritingWaveLine(Shown(console_.host, prefix_), wave.number));
}

// `wave` is the oldest now: a writer's file takes its name, so that it stands
// in the folder while it is written, as the one-at-a-time run's does.
void WaveSequence::TakeTurn(Pending& wave) {
  if (!wave.file)
    return;
  if (wave.file->Name(wave.path)) {
    wave.named = true;
    return;
  }
  // Its name is taken, or the folder refuses it, or has no room for it while
  // the waves written ahead hold theirs: every file without a name goes, this
  // one too, leaving nothing and giving its room back, and the wave is
  // written at its name alone, as one at a time writes it.
  DropWrittenAhead();
  wave.alone = true;
}

// Hands every wave not yet written to the writers, oldest first, each into a
// file without a name, which the oldest takes at once. A short wave is left
// for its turn (WaveWriting::in_place_bytes). Out of memory for that, a wave
// waits for its turn: the one-at-a-time run would not have asked for that
// memory, and meets its own failure there.
void WaveSequence::HandOutWaiting() {
  for (const std::unique_ptr<Pending>& wave : pending_) {
    if (!write_ahead_ || wave->alone)
      return;
    if (wave->ticket || wave->length <= in_place_bytes_)
      continue;
    try {
      if (!HandOut(*wave, wave == pending_.front()))
        return;
    } catch (const std::bad_alloc&) {
      wave->file.reset();
      return;
    }
  }
}

// False when the wave waits for its turn, and the younger ones with it: the
// oldest is then written at once on the scan's thread.
bool WaveSequence::HandOut(Pending& wave, bool oldest) {
  wave.file = archive_.CreateWave(wave.path, WaveOpen::kUnnamed);
  if (!wave.file) {
    // No file without a name to be had here (the system, the file system or
    // the folder has none): from here on, each wave is written at its turn,
    // at its name, one at a time.
    write_ahead_ = false;
    return false;
  }
  if (!StartWriters() || !RoomToWriteAhead(wave)) {
    wave.file.reset();
    return false;
  }
  if (oldest) {
    // Named before a byte is written, so that its name takes its room before
    // its bytes do, as one at a time's does.
    TakeTurn(wave);
    if (wave.alone)
      return false;
  }
  wave.written_with_older = !oldest;
  wave.ticket = writers_->Start(
      [this, &wave] { return archive_.CopyWave(*wave.file, wave.offset, wave.length); });
  return true;
}

// The writers' threads start with the first wave handed out, so that a run
// that writes none ahead (no wave, only short ones, no file without a name)
// starts none. Without a thread to write on, the run goes on one wave at a
// time.
bool WaveSequence::StartWriters() {
  if (writers_)
    return true;
  writers_.emplace(writer_threads_, *thread_starter_);
  if (writers_->Threads() > 0)
    return true;
  writers_.reset();
  write_ahead_ = false;
  return false;
}

// Whether the disk of `wave`'s file has room for it, for every wave in flight
// (counted whole, written or not) and WaveWriting::room_to_spare besides.
bool WaveSequence::RoomToWriteAhead(const Pending& wave) const {
  const std::optional<std::uint64_t> room = wave.file->RoomLeft();
  if (!room)
    return true;
  std::uint64_t needed = room_to_spare_ + wave.length;
  for (const std::unique_ptr<Pending>& other : pending_) {
    if (other->ticket)
      needed += other->length;
  }
  return *room >= needed;
}

// The oldest wave is done with (written, or its failure met) before anything
// is printed, so that a failure to print leaves its file as the one-at-a-time
// run leaves it. The next oldest that no writer took is written and reported
// too, at once.
std::optional<Failure> WaveSequence::ReportOldest() {
  do {
    if (std::optional<Failure> failure = ReportFront())
      return failure;
  } while (!pending_.empty() && !pending_.front()->ticket);
  return std::nullopt;
}

std::optional<Failure> WaveSequence::ReportFront() {
  const std::unique_ptr<Pending> wave = std::move(pending_.front());
  pending_.pop_front();
  if (std::optional<Failure> failure = CompleteOldest(*wave))
    return failure;
  console_.out.WriteLine(WaveDoneLine(wave->length));
  ++wave_count_;
  total_bytes_ += wave->length;
  for (const std::uint64_t position : wave->passed_after)
    title_.ShowWhenDue(position);
  if (!pending_.empty()) {
    Announce(*pending_.front());
    TakeTurn(*pending_.front());
  }
  HandOutWaiting();
  return std::nullopt;
}

// Writes `wave`, no longer among the pending ones, to its end or to the
// failure the one-at-a-time run meets. A wave no writer took is written here,
// at its name, as one at a time writes it.
std::optional<Failure> WaveSequence::CompleteOldest(Pending& wave) {
  std::optional<WaveWriters::Ended> ended;
  if (wave.ticket)
    ended = writers_->Wait(*wave.ticket);
  wave.ticket.reset();
  const bool copied = ended && !*ended;
  if (copied)
    wave.file->CloseUnderName();
  wave.file.reset();
  if (copied)
    return std::nullopt;
  // A failure met alone is the one-at-a-time run's. One met beside other
  // waves may be theirs (a full disk they shared), and a writer that threw
  // told nothing: the wave is written again alone, here, where it meets its
  // failure as one at a time meets it.
  const bool dropped = DropWrittenAhead();
  if (ended && !wave.written_with_older && !dropped)
    return std::move(*ended);
  return archive_.WriteWave(wave.path, wave.offset, wave.length);
}

// Drops the waves written ahead of their turn that have no name yet: their
// writers are waited for and their files closed, so that the room they held
// comes back. They are handed out again later. True when there was one.
bool WaveSequence::DropWrittenAhead() {
  bool dropped = false;
  for (const std::unique_ptr<Pending>& wave : pending_) {
    if (!wave->file || wave->named)
      continue;
    if (wave->ticket)
      writers_->Wait(*wave->ticket);
    wave->ticket.reset();
    wave->file.reset();
    dropped = true;
  }
  return dropped;
}

}  // namespace tallowmere
