#ifndef TALLOWMERE_TESTS_UNIT_EXTRACTION_OUTCOME_H_
#define TALLOWMERE_TESTS_UNIT_EXTRACTION_OUTCOME_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <new>
#include <ostream>
#include <string>
#include <vector>

#include "fakes.h"
#include "tallowmere/failure/failure.h"
#include "tallowmere/write/extract_waves.h"

namespace tallowmere::fakes {

/// Everything an extraction shows and leaves, so that two runs can be held
/// against each other.
struct ExtractionOutcome {
  std::string output;
  std::vector<std::string> titles;
  std::map<std::string, std::string> files;
  std::string failure;  // the failure's kind and message, or nothing
  std::uint64_t waves = 0;

  bool operator==(const ExtractionOutcome&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const ExtractionOutcome& o) {
  out << "failure [" << o.failure << "], " << o.waves << " waves\noutput:\n" << o.output;
  for (const auto& [name, bytes] : o.files)
    out << "\nfile " << name << ": " << bytes.size() << " bytes";
  return out;
}

inline std::string DescribedFailure(const Failure& failure) {
  return std::string(KindName(failure.kind)) + ": " + MessageOf(failure);
}

/// How a test sets up the file system and standard output before the run.
using ArrangeRun = std::function<void(MemoryFileSystem&, RecordingOutput&)>;

/// Extracts `archive`, as the file "a.ras" read through windows of
/// `longest_read`, into the folder "out/", writing its waves as `writing` says
/// and offering the title the position every `title_slice` positions. The clock
/// ticks at every look; standard output is a console, each statement a write
/// of its own. `arrange` sets up the rest, and the failures, before the run.
inline ExtractionOutcome RecordExtraction(const std::string& archive, std::size_t longest_read,
                                          const WaveWriting& writing, std::uint64_t title_slice,
                                          const ArrangeRun& arrange) {
  MemoryFileSystem files;
  files.longest_read = longest_read;
  files.files["a.ras"] = archive;
  files.directories.insert("out");
  TickingClock clock;
  RecordingConsole host;
  RecordingOutput output;
  output.kind = console::OutputKind::kCharacter;
  arrange(files, output);

  ExtractionOutcome outcome;
  {
    console::StdOut out{output, RaiseOutputFailure};
    console::Console console{host, out};
    RunState run;
    run.archive_path = "a.ras";
    run.wave_prefix = "out/";
    try {
      Result<ExtractionTotals> totals = ExtractWaves(run.archive_path, run.wave_prefix, files,
                                                     clock, console, writing, title_slice);
      if (totals) {
        outcome.waves = totals->wave_count;
        out.Close();
      } else {
        outcome.failure = DescribedFailure(totals.failure());
      }
    } catch (const ThrownFailure& thrown) {
      outcome.failure = DescribedFailure(thrown.failure());
    } catch (const std::bad_alloc&) {
      // What the run turns into EOutOfMemory.
      outcome.failure = "bad_alloc";
    }
  }
  outcome.output = output.All();
  outcome.titles = host.titles;
  outcome.files = files.files;
  return outcome;
}

}  // namespace tallowmere::fakes

#endif  // TALLOWMERE_TESTS_UNIT_EXTRACTION_OUTCOME_H_
