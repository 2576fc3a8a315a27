#include "tallowmere/write/extract_waves.h"

#include "tallowmere/archive/prefetch_thread.h"
#include "tallowmere/system/thread_starter.h"
#include "tallowmere/text/lines.h"
#include "tallowmere/text/shown_value.h"
#include "tallowmere/text/texts.h"
#include "tallowmere/write/wave_sequence.h"

namespace tallowmere {
namespace {

void PrintSummary(const ExtractionTotals& totals, console::Console& console) {
  console.out.WriteLine({});
  console::WriteCentered(console, SummaryLine(totals.wave_count, totals.total_bytes),
                         console::kGreen);
  console.out.WriteLine({});
}

// The scan's waves go to the sequence that writes them, and the positions it passes
// too: the sequence shows them when one at a time would.
class WritingListener : public ScanListener {
 public:
  explicit WritingListener(WaveSequence& waves) : waves_(waves) {}

  std::optional<Failure> Wave(std::uint64_t number, const FoundWave& wave,
                              std::uint64_t examined) override {
    // A failed wave leaves its header's position in the title.
    return waves_.Found(number, wave.offset, wave.length, examined);
  }
  void Passed(std::uint64_t examined) override { waves_.ScanPassed(examined); }
  std::optional<Failure> Stepped() override { return waves_.ReportWritten(); }
  std::optional<Failure> Finished() override { return waves_.Finish(); }

 private:
  WaveSequence& waves_;
};

// Scans the archive at `archive_path`, writing each wave found; the totals of the
// waves written. The archive is closed on return.
Result<ExtractionTotals> ScanAndWrite(const std::string& archive_path,
                                      const std::string& wave_prefix, FileSystem& files,
                                      Clock& clock, console::Console& console,
                                      const WaveWriting& writing, std::uint64_t title_slice,
                                      const WaveSet& only) {
  console.out.WriteText(ReadingArchiveLine(Shown(console.host, archive_path)));
  Result<std::unique_ptr<Archive>> archive = files.OpenArchive(archive_path);
  if (!archive)
    return std::move(archive.failure());
  ArchiveScan scan(std::move(*archive), console.host, clock, title_slice);
  console.out.WriteLine(LoadedLine(scan.archive().Size()));
  console.out.WriteLine(texts::kScanning);
  console.out.WriteLine({});

  // The archive is read ahead where the scan walks on; the writers take what
  // is still there and read the rest of their waves themselves.
  const PrefetchThread prefetch(scan.archive().Chunks(), writing.Threads());
  WaveSequence waves(scan.archive(), wave_prefix, console, scan.title(), writing);
  WritingListener listener(waves);
  Result<std::uint64_t> archive_waves = scan.Run(only, listener);
  if (!archive_waves)
    return std::move(archive_waves.failure());
  return ExtractionTotals{waves.WaveCount(), waves.TotalBytes(), *archive_waves};
}

}  // namespace

Result<ExtractionTotals> ExtractWaves(const std::string& archive_path,
                                      const std::string& wave_prefix, FileSystem& files,
                                      Clock& clock, console::Console& console,
                                      const WaveWriting& writing, std::uint64_t title_slice,
                                      const WaveSet& only) {
  Result<ExtractionTotals> totals =
      ScanAndWrite(archive_path, wave_prefix, files, clock, console, writing, title_slice, only);
  if (totals)
    PrintSummary(*totals, console);
  return totals;
}

}  // namespace tallowmere
