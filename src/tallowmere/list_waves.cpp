/*
 * Walks an archive once, prints a row for each selected wave as it is found, then prints and
 * returns the totals. ListWaves drives the scanner window by window; for a wave that `only` holds,
 * InfoOf reads its chunk heads through the same archive, and ListPrinter writes the row. The
 * heading goes out before the scan and the summary after it, so an archive without waves still
 * gets both.
 */
#include "tallowmere/list_waves.h"

#include <memory>
#include <optional>
#include <string>

#include "tallowmere/lines.h"
#include "tallowmere/shown_value.h"
#include "tallowmere/title_throttle.h"
#include "tallowmere/wave_format.h"
#include "tallowmere/wave_header.h"
#include "tallowmere/wave_scanner.h"

namespace tallowmere {
namespace {

// Prints the list in its style as its rows come, holding none of them.
class ListPrinter {
 public:
  ListPrinter(ListStyle style, std::uint64_t archive_size, console::Console& console)
      : style_(style),
        aligned_(style == ListStyle::kTable && console.host.IsConsole()),
        widths_(ListColumnsFor(archive_size)),
        console_(console) {}

  void Header() {
    if (aligned_)
      console::WriteColored(console_, AlignedListHeader(widths_), console::kGreen, true);
    else if (style_ == ListStyle::kTable)
      console_.out.WriteLine(TabbedListHeader());
  }

  void Row(const ListedWave& wave) {
    if (style_ == ListStyle::kJson)
      console_.out.WriteLine(JsonListRow(wave));
    else if (aligned_)
      console_.out.WriteLine(AlignedListRow(widths_, wave));
    else
      console_.out.WriteLine(TabbedListRow(wave));
  }

  void Summary(const ListTotals& totals) {
    if (style_ == ListStyle::kJson)
      console_.out.WriteLine(JsonListSummary(totals));
    else
      console::WriteColored(console_, ListSummaryLine(totals), console::kGreen, true);
  }

 private:
  ListStyle style_;
  // True only for a table on a console. Row tests JSON first, then this, so its last branch is the
  // tab-separated table.
  bool aligned_;
  ListColumnWidths widths_;
  console::Console& console_;
};

// What the wave at `wave` tells of itself, read through the archive's views:
// only the heads of its chunks.
WaveInfo InfoOf(Archive& archive, const FoundWave& wave) {
  return ReadWaveInfo(wave.length, [&archive, &wave](std::uint64_t offset, std::size_t length) {
    const ArchiveView view = archive.View(wave.offset + offset, length);
    if (view.outcome != ReadOutcome::kRead)
      RaiseReadFailure(view.outcome);
    // A view may hold more or less than was asked for: the excess is cut off, and a short view is
    // passed on short.
    return view.bytes.first(std::min<std::size_t>(view.bytes.size(), length));
  });
}

}  // namespace

ListTotals ListWaves(const RunState& run, const WaveSet& only, ListStyle style, FileSystem& files,
                     Clock& clock, console::Console& console, std::uint64_t title_slice) {
  const std::unique_ptr<Archive> opened = OpenArchive(run.archive_path, files);
  Archive& archive = *opened;
  TitleThrottle title(
      console.host, [&clock] { return clock.MonotonicMs(); }, archive.Size());
  title.Show(1);
  ListPrinter printer(style, archive.Size(), console);
  printer.Header();
  // The name as its line shows it: in JSON its exact bytes, which the JSON
  // string escapes itself.
  const std::string prefix =
      style == ListStyle::kJson ? run.wave_prefix : Shown(console.host, run.wave_prefix);

  ListTotals totals;
  WaveScanner scanner(archive.Size());
  std::uint64_t number = 0;
  while (!scanner.Done()) {
    const ArchiveView window = archive.View(scanner.NextOffset(), kHeaderLength);
    if (window.outcome != ReadOutcome::kRead)
      RaiseReadFailure(window.outcome);
    // Bytes left to the next multiple of `title_slice`, which must not be 0. With a slice of 1000
    // and the next offset at 2300 this is 700; at 3000 it is a full 1000, never 0.
    const std::uint64_t to_slice_end = title_slice - scanner.NextOffset() % title_slice;
    const std::optional<FoundWave> wave = scanner.Next(window.bytes, to_slice_end);
    if (wave || scanner.NextOffset() % title_slice == 0)
      title.Offer(scanner.LastExamined());
    if (!wave)
      continue;
    // Counted before the filter, so a row keeps the wave's number in the whole archive: with
    // `only` holding just 3, the single row is number 3.
    ++number;
    if (!only.Contains(number))
      continue;
    ListedWave listed{number,
                      wave->offset,
                      wave->length,
                      wave->runs_past_end,
                      InfoOf(archive, *wave),
                      prefix + WaveFileName(number)};
    printer.Row(listed);
    ++totals.waves;
    totals.bytes += listed.bytes;
    // A wave without a known duration still counts in the waves and bytes, but adds no time.
    totals.duration_ms += DurationMs(listed.info).value_or(0);
  }
  title.Show(scanner.LastExamined());
  totals.archive_waves = number;
  // The archive's wave count is final only once the scan is done.
  totals.lacking = only.Above(number).Text();
  printer.Summary(totals);
  return totals;
}

}  // namespace tallowmere
