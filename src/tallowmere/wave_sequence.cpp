#include "tallowmere/wave_sequence.h"

#include <algorithm>
#include <utility>

#include "tallowmere/failure.h"
#include "tallowmere/lines.h"
#include "tallowmere/shown_value.h"

namespace tallowmere {
namespace {

[[noreturn]] void RaiseCopyFailure(CopyOutcome outcome, const std::string& path) {
  switch (outcome) {
    case CopyOutcome::kCannotCreate:
      RaiseFCreateError(path);
    case CopyOutcome::kReadFailed:
      RaiseReadError();
    case CopyOutcome::kCutShort:
      RaiseArchiveCutShort();
    case CopyOutcome::kCopied:
    case CopyOutcome::kWriteFailed:
      break;
  }
  RaiseWriteError();
}

}  // namespace

WaveSequence::WaveSequence(Archive& archive, std::string prefix, console::Console& console,
                           TitleThrottle& title, const WaveWriting& writing)
    : archive_(archive),
      prefix_(std::move(prefix)),
      console_(console),
      title_(title),
      in_place_bytes_(writing.in_place_bytes),
      limit_(0) {
  if (writing.waves_in_flight <= 1)
    return;
  writers_.emplace(archive, writing.waves_in_flight);
  // Without a thread to write on, the run goes on one wave at a time.
  if (writers_->Threads() == 0)
    writers_.reset();
  else
    limit_ = std::max(writers_->Threads(), writing.waves_found_ahead);
}

WaveSequence::~WaveSequence() {
  if (!pending_.empty())
    Abandon();
}

void WaveSequence::Found(std::uint64_t number, std::uint64_t offset, std::uint64_t length,
                         std::uint64_t title_position) {
  auto wave = std::make_unique<Pending>();
  wave->number = number;
  wave->job.path = prefix_ + WaveFileName(wave->number);
  wave->job.offset = offset;
  wave->job.length = length;
  wave->title_position = title_position;
  pending_.push_back(std::move(wave));
  if (pending_.size() == 1) {
    Announce(*pending_.front());
    if (!writers_ || length <= in_place_bytes_) {
      ReportOldest();
      return;
    }
  }
  while (pending_.size() > limit_)
    ReportOldest();
  StartWaiting();
}

void WaveSequence::Offer(std::uint64_t position) {
  if (pending_.empty())
    title_.Offer(position);
  else
    pending_.back()->offers.push_back(position);
}

void WaveSequence::ReportWritten() {
  while (!pending_.empty() && pending_.front()->started && writers_->Done(pending_.front()->job))
    ReportOldest();
}

void WaveSequence::Finish() {
  while (!pending_.empty())
    ReportOldest();
}

void WaveSequence::Announce(Pending& wave) {
  title_.Show(wave.title_position);
  console_.out.WriteText(WritingWaveLine(Shown(console_.host, prefix_), wave.number));
}

// Hands every wave not yet written to the writers, oldest first.
void WaveSequence::StartWaiting() {
  if (!writers_)
    return;
  for (const std::unique_ptr<Pending>& wave : pending_) {
    if (wave->started)
      continue;
    wave->started = true;
    wave->shared = wave != pending_.front();
    writers_->Start(wave->job);
  }
}

// The oldest wave is done with (written, or its failure raised) before
// anything is printed, so that a failure to print leaves its file as the
// one-at-a-time run leaves it.
void WaveSequence::ReportOldest() {
  const std::unique_ptr<Pending> wave = std::move(pending_.front());
  pending_.pop_front();
  const CopyOutcome outcome = WriteOldest(*wave);
  if (outcome != CopyOutcome::kCopied)
    RaiseCopyFailure(outcome, wave->job.path);
  console_.out.WriteLine(WaveDoneLine(wave->job.length));
  ++wave_count_;
  total_bytes_ += wave->job.length;
  for (const std::uint64_t position : wave->offers)
    title_.Offer(position);
  StartWaiting();
  if (!pending_.empty())
    Announce(*pending_.front());
}

// Writes `wave`, no longer among the pending ones, to its end or to the
// failure the one-at-a-time run meets.
CopyOutcome WaveSequence::WriteOldest(Pending& wave) {
  const WaveJob& job = wave.job;
  CopyOutcome outcome = CopyOutcome::kCannotCreate;
  if (wave.started) {
    writers_->Wait(job);
    outcome = job.outcome;
  }
  const bool created_new = wave.started && outcome != CopyOutcome::kCannotCreate;
  if (!created_new) {
    // Its name was taken (or never tried): written as one at a time writes
    // it, now that no older wave is left.
    wave.shared = false;
    outcome = archive_.WriteWave(job.path, job.offset, job.length, WaveOpen::kReplacing);
  }
  if (outcome == CopyOutcome::kCopied || (!wave.shared && !YoungerStarted()))
    return outcome;
  // It failed while other waves were written beside it, which may be why (a
  // full disk they shared): it is written again alone, with the younger waves'
  // files gone, as one at a time writes it; they go again once it is done.
  TakeBackYounger();
  if (created_new)
    archive_.RemoveWave(job.path);
  return archive_.WriteWave(job.path, job.offset, job.length, WaveOpen::kReplacing);
}

bool WaveSequence::YoungerStarted() const {
  return std::any_of(pending_.begin(), pending_.end(),
                     [](const std::unique_ptr<Pending>& wave) { return wave->started; });
}

void WaveSequence::TakeBackYounger() {
  for (const std::unique_ptr<Pending>& wave : pending_) {
    if (!wave->started)
      continue;
    writers_->Wait(wave->job);
    RemoveIfCreated(*wave);
    wave->started = false;
  }
}

// A wave written ahead was created new: nothing stood at its name, so nothing
// is lost when it goes. (Should the system refuse to remove it, it stays.)
void WaveSequence::RemoveIfCreated(Pending& wave) {
  if (wave.job.outcome != CopyOutcome::kCannotCreate)
    archive_.RemoveWave(wave.job.path);
}

void WaveSequence::Abandon() {
  try {
    TakeBackYounger();
  } catch (...) {
    // Leaving on a failure already: this one goes unreported.
  }
}

}  // namespace tallowmere
